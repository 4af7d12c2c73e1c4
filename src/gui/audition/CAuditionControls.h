#pragma once

#include "gui/audition/CAuditionFeed.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QLabel;
class QPushButton;

namespace sonnelo {

class CAudition;

// Play and Stop for one panel, and a line that says what is playing or why it cannot.
// The panel says what Play plays (setSource); the application's one CAudition plays it.
//
// Keys: Space plays or stops, Esc stops, on the panel and on the item views it names.
// A control that uses Space itself (a track box, a button, a combo box) keeps it while
// it has the focus: Space there toggles the box, as everywhere else. Esc is taken only
// while this panel's sound is on, so it reaches whatever else wants it otherwise.
class CAuditionControls : public QWidget {
    Q_OBJECT
public:
    // What Play plays now, read from the panel's widgets on the UI thread: a maker that
    // runs on the feeder, or none with the reason.
    using Source = std::function<CAuditionFeed::StreamMaker(QString& why)>;

    explicit CAuditionControls(QWidget* parent = nullptr);

    // The player (not owned); none: Play is off.
    void setAudition(CAudition* audition);
    void setSource(Source source) { m_source = std::move(source); }
    // Space and Esc on the panel and on the views.
    void listenToKeys(QWidget* panel, std::initializer_list<QAbstractItemView*> views);

    // This panel's sound is on (being opened or playing).
    bool isPlaying() const;

    QPushButton* playButton() const { return m_buttonPlay; }
    QPushButton* stopButton() const { return m_buttonStop; }
    QLabel* statusLabel() const { return m_labelStatus; }

public slots:
    void play();
    void stop();
    void togglePlay();

signals:
    void playingChanged(bool playing);
    // Frames played since the sound started, while it plays.
    void played(qint64 frames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Called once this panel's sound is off.
    virtual void soundStopped() { }

private:
    void updateButtons();
    void auditionStopped(const QString& failure);

    QPointer<CAudition> m_audition;
    Source m_source;
    bool m_playingFlg = false;
    QPushButton* m_buttonPlay = nullptr;
    QPushButton* m_buttonStop = nullptr;
    QLabel* m_labelStatus = nullptr;
};

}  // namespace sonnelo
