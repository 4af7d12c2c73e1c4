#include "gui/export/CSongNameValidator.h"

#include "export/SongName.h"

namespace sonnelo {

CSongNameValidator::CSongNameValidator(QObject* parent)
    : QValidator(parent)
{ }

QValidator::State CSongNameValidator::validate(QString& input, int& pos) const
{
    (void)pos;
    const songname::TypedNameRefusal refusal = songname::typedNameRefusal(input.toStdString());
    if (!refusal.refused())
        return Acceptable;  // an empty box too: the export asks for a song then
    if (m_onRefused)
        m_onRefused(QString::fromStdString(songname::refusalHint(refusal)));
    return Invalid;
}

}  // namespace sonnelo
