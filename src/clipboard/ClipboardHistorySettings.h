#pragma once

#include "uikit/UXPage.h"

class QComboBox;

namespace zv {

class ClipboardHistory;
class KeyboardLayout;
class Preferences;
class SearchHotKey;
class ShortcutRecorder;
class Sound;
class UXButton;
class UXGroup;
class UXLabel;
class UXToggleRow;

// The settings page of the clipboard history: the switch that keeps a history, how much of it to keep, the
// shortcut of the history panel, and clearing it. Each control writes its setting through the preferences, whose
// side effects register the hot key and prune the history.
class ClipboardHistorySettings : public UXPage
{
    Q_OBJECT
public:
    struct Deps
    {
        Preferences& preferences;
        SearchHotKey& hotKey;
        ClipboardHistory& history;
        Sound& sound;
        const KeyboardLayout* layout = nullptr;
        // The desktop shows this program other applications' copies only while one of its windows is active.
        bool copiesSeenOnlyWhenActive = false;
    };

    static QString onlyWhenActiveText();

    explicit ClipboardHistorySettings(Deps services, QWidget* parent = nullptr);

private:
    void addSwitchGroup();
    void addOptionsGroup();
    void addClearGroup();
    void showKeepRule();
    void updateEnabledStates();
    void updateStatus();

    Deps m_services;
    UXToggleRow* m_enabled = nullptr;
    UXGroup* m_options = nullptr;
    QComboBox* m_keep = nullptr;
    ShortcutRecorder* m_recorder = nullptr;
    UXButton* m_clear = nullptr;
    UXLabel* m_status = nullptr;
};

} // namespace zv
