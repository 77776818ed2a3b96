#pragma once

#include "preferences/KeyShortcut.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;

namespace zv {

class SearchHotKey;
class Sound;

// The recording state of one shortcut recorder control. While it records, both global hot keys are suspended (so
// the current shortcut is recorded instead of opening a panel) and an application-wide key filter takes every key
// press this process receives, accepted or not.
class ShortcutKeyRecorder : public QObject
{
    Q_OBJECT
public:
    // Receives the recorded shortcut, or none when the user removed it.
    using Action = std::function<void(const std::optional<KeyShortcut>&)>;

    ShortcutKeyRecorder(SearchHotKey& hotKey, Sound& sound, QObject* parent = nullptr);
    // A control that goes away ends its recording.
    ~ShortcutKeyRecorder() override;

    bool isRecording() const { return m_recording; }

    // Ends a recording in progress, then records into `action`.
    void start(Action action);
    // Nothing when not recording.
    void stop();
    // One key press (system key code and flags) while recording: the recorder's key rules.
    void handleKey(int keyCode, quint64 flags);

Q_SIGNALS:
    void isRecordingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRecording(bool value);
    void handleKeyEvent(const QKeyEvent& event);

    SearchHotKey& m_hotKey;
    Sound& m_sound;
    Action m_action;
    bool m_recording = false;
    bool m_filterInstalled = false;
};

} // namespace zv
