#pragma once

#include <QValidator>

#include <functional>

namespace sonnelo {

// Keeps a typed song name to the recorder's rules while it is typed: a key or a paste
// that would break them is refused on the spot, and the reason goes to the callback, so
// the panel can say it without a modal alert that would swallow the next keys.
class CSongNameValidator : public QValidator {
    Q_OBJECT
public:
    using Refused = std::function<void(const QString& hint)>;

    explicit CSongNameValidator(QObject* parent = nullptr);

    // Called with the hint text for every refused text.
    void setOnRefused(Refused onRefused) { m_onRefused = std::move(onRefused); }

    State validate(QString& input, int& pos) const override;

private:
    Refused m_onRefused;
};

}  // namespace sonnelo
