/*
 * Gives a panel its Play and Stop buttons, status line and Space and Esc keys, on top of a player
 * that other panels may use too. Play asks the source for a stream maker and hands it to the
 * player. The sound then counts as this panel's while m_playingFlg is set and the player names
 * this object as owner. The end comes back through auditionStopped, the one place that clears the
 * flag, so stop() changes no state itself.
 */
#include "gui/audition/CAuditionControls.h"

#include "gui/audition/AudioOutput.h"
#include "gui/audition/CAudition.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace sonnelo {

CAuditionControls::CAuditionControls(QWidget* parent)
    : QWidget(parent)
{
    m_buttonPlay = new QPushButton(tr("Play"));
    m_buttonPlay->setObjectName(QStringLiteral("auditionPlay"));
    m_buttonStop = new QPushButton(tr("Stop"));
    m_buttonStop->setObjectName(QStringLiteral("auditionStop"));
    m_labelStatus = new QLabel;
    m_labelStatus->setObjectName(QStringLiteral("auditionStatus"));
    m_labelStatus->setTextFormat(Qt::PlainText);
    m_labelStatus->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_buttonPlay);
    row->addWidget(m_buttonStop);
    row->addWidget(m_labelStatus, 1);
    connect(m_buttonPlay, &QPushButton::clicked, this, &CAuditionControls::play);
    connect(m_buttonStop, &QPushButton::clicked, this, &CAuditionControls::stop);
    updateButtons();
}

void CAuditionControls::setAudition(CAudition* audition)
{
    if (m_audition)
        m_audition->disconnect(this);
    m_audition = audition;
    if (audition) {
        connect(audition, &CAudition::stopped, this, &CAuditionControls::auditionStopped);
        // Progress carries no panel, so a panel whose sound is not on has to drop it here.
        connect(audition, &CAudition::progress, this, [this](qint64 frames) {
            if (isPlaying())
                emit played(frames);
        });
        connect(&audition->output(), &AudioOutput::availabilityChanged, this,
                &CAuditionControls::updateButtons);
    }
    updateButtons();
}

void CAuditionControls::listenToKeys(QWidget* panel, std::initializer_list<QAbstractItemView*> views)
{
    panel->installEventFilter(this);
    for (QAbstractItemView* view : views)
        view->installEventFilter(this);
}

bool CAuditionControls::isPlaying() const
{
    // The flag alone is not enough: the player may have passed to another owner before
    // auditionStopped has run here. The QPointer turns null when the player is deleted, hence the
    // test before owner().
    return m_playingFlg && m_audition && m_audition->owner() == this;
}

void CAuditionControls::updateButtons()
{
    const QString why = m_audition ? m_audition->unavailableReason()
                                   : tr("No audio output: none is connected to this panel.");
    m_buttonPlay->setEnabled(why.isEmpty() && !isPlaying());
    m_buttonPlay->setToolTip(why.isEmpty() ? tr("Play (Space)") : why);
    m_buttonStop->setEnabled(isPlaying());
    m_buttonStop->setToolTip(tr("Stop (Space or Esc)"));
}

void CAuditionControls::play()
{
    // Space gets here through togglePlay without asking whether the Play button is enabled, so the
    // same conditions are tested again.
    if (!m_audition || !m_audition->unavailableReason().isEmpty() || isPlaying())
        return;
    QString why;
    // Calling an empty std::function throws, so a panel without a source gets an empty maker and
    // ends at "Nothing to play."
    CAuditionFeed::StreamMaker make = m_source ? m_source(why) : CAuditionFeed::StreamMaker();
    if (!make) {
        m_labelStatus->setText(why.isEmpty() ? tr("Nothing to play.") : why);
        return;
    }
    m_labelStatus->setText(tr("Playing\u2026"));
    m_audition->play(this, std::move(make));
    m_playingFlg = true;
    updateButtons();
    emit playingChanged(true);
}

void CAuditionControls::stop()
{
    if (isPlaying())
        m_audition->stop();  // auditionStopped follows at once
}

void CAuditionControls::togglePlay()
{
    if (isPlaying())
        stop();
    else
        play();
}

void CAuditionControls::auditionStopped(const QString& failure)
{
    // Another panel's sound, or this one's given way to it.
    if (!m_playingFlg)
        return;
    // The signal is about some other sound while the player still names this panel as owner, so
    // the state stays.
    if (m_audition && m_audition->owner() == this)
        return;
    // Cleared before updateButtons and the notifications, so all of them already see isPlaying()
    // as false.
    m_playingFlg = false;
    m_labelStatus->setText(failure.isEmpty() ? QString() : tr("Can not play: %1").arg(failure));
    updateButtons();
    soundStopped();
    emit playingChanged(false);
}

bool CAuditionControls::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier)
        return false;
    if (key->key() == Qt::Key_Space) {
        // A held key repeats, and each repeat would toggle the sound again. Repeats are swallowed
        // rather than passed on, so the view does not act on them either.
        if (!key->isAutoRepeat())
            togglePlay();
        return true;
    }
    if (key->key() == Qt::Key_Escape && isPlaying()) {
        stop();
        return true;
    }
    return false;
}

}  // namespace sonnelo
