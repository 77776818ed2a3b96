#include "ShortcutKeyRecorder.h"

#include "AlertSound.h"
#include "SearchHotKey.h"
#include "ShortcutKeyRules.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace zv {

ShortcutKeyRecorder::ShortcutKeyRecorder(SearchHotKey& hotKey, Sound& sound, QObject* parent)
    : QObject(parent)
    , m_hotKey(hotKey)
    , m_sound(sound)
{ }

ShortcutKeyRecorder::~ShortcutKeyRecorder()
{
    stop();
}

void ShortcutKeyRecorder::setRecording(bool value)
{
    if (m_recording == value)
        return;
    m_recording = value;
    Q_EMIT isRecordingChanged();
}

void ShortcutKeyRecorder::start(Action action)
{
    stop();
    setRecording(true);
    m_hotKey.suspend();
    m_action = std::move(action);
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_filterInstalled = true;
    }
}

void ShortcutKeyRecorder::stop()
{
    if (!m_recording)
        return;
    setRecording(false);
    if (m_filterInstalled) {
        if (auto* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        m_filterInstalled = false;
    }
    m_action = nullptr;
    m_hotKey.resume();
}

void ShortcutKeyRecorder::handleKey(int keyCode, quint64 flags)
{
    if (!m_recording)
        return;
    const ShortcutKeyRules::Decision decision = ShortcutKeyRules::decide(keyCode, flags);
    // The action runs before stop(): the new shortcut reaches its owner while the hot keys are still suspended, and
    // stop() registers it with its conflict check.
    const Action action = m_action;
    switch (decision.outcome) {
    case ShortcutKeyRules::Outcome::Record:
    case ShortcutKeyRules::Outcome::Clear:
        if (action)
            action(decision.shortcut);
        stop();
        break;
    case ShortcutKeyRules::Outcome::Cancel:
        stop();
        break;
    case ShortcutKeyRules::Outcome::Refuse:
        m_sound.play(alertSoundName);
        break;
    }
}

void ShortcutKeyRecorder::handleKeyEvent(const QKeyEvent& event)
{
    if (ShortcutKeyRules::isModifierKey(event))
        return;
    const std::optional<int> keyCode = ShortcutKeyRules::keyCodeFor(event);
    if (!keyCode) {
        m_sound.play(alertSoundName);
        return;
    }
    handleKey(*keyCode, ShortcutKeyRules::flagsFor(event.modifiers()));
}

bool ShortcutKeyRecorder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, so no menu or window shortcut acts on the combination being recorded.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // The application object sees each press once more after the receiving widget's turn; only the first
        // delivery, to an object other than the application, counts.
        if (watched != QCoreApplication::instance())
            handleKeyEvent(static_cast<const QKeyEvent&>(*event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace zv
