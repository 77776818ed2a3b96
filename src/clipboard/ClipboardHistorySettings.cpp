#include "ClipboardHistorySettings.h"

#include "ClipboardHistory.h"
#include "ClipboardItem.h"
#include "ClipboardPanelModel.h"
#include "panels/SearchHotKey.h"
#include "panels/ShortcutRecorder.h"
#include "preferences/Preferences.h"
#include "uikit/UXButton.h"
#include "uikit/UXFreeRow.h"
#include "uikit/UXGroup.h"
#include "uikit/UXLabel.h"
#include "uikit/UXPicker.h"
#include "uikit/UXRow.h"
#include "uikit/UXToggleRow.h"
#include "uikit/UXTrailingRow.h"

#include <QComboBox>

namespace zv {

ClipboardHistorySettings::ClipboardHistorySettings(Deps services, QWidget* parent)
    : UXPage(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("clipboardHistorySettings"));
    addSwitchGroup();
    addOptionsGroup();
    addClearGroup();
    updateEnabledStates();
    updateStatus();
}

void ClipboardHistorySettings::addSwitchGroup()
{
    UXGroup* group = addGroup();
    m_enabled = group->add(
        new UXToggleRow(tr("Keep a clipboard history", "Settings › Clipboard History: checkbox, off by default")));
    m_enabled->setObjectName(QStringLiteral("keepHistory"));
    m_enabled->bind(&m_services.preferences, &Preferences::clipboardHistoryEnabled,
                    &Preferences::clipboardHistoryEnabledChanged, &Preferences::setClipboardHistoryEnabled);
    group->addFooterText(tr("The history stays on this computer and never goes into the settings folder. Zivadari "
                            "never keeps what password managers and other apps mark as concealed or temporary.",
                            "Settings footer"));
    connect(&m_services.preferences, &Preferences::clipboardHistoryEnabledChanged, this,
            &ClipboardHistorySettings::updateEnabledStates);
}

void ClipboardHistorySettings::addOptionsGroup()
{
    m_options = addGroup();
    m_options->setObjectName(QStringLiteral("historyOptions"));
    m_keep = new UXPicker;
    m_keep->setObjectName(QStringLiteral("keepPicker"));
    const QString keepTitle = tr("Keep", "Settings: picker label for how much history to keep");
    m_keep->setAccessibleName(keepTitle);
    for (const ClipboardKeepRule& rule : ClipboardKeepRule::options())
        m_keep->addItem(keepRuleLabel(rule));
    m_keep->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    showKeepRule();
    connect(m_keep, &QComboBox::activated, this, [this](int index) {
        m_services.preferences.setClipboardKeep(ClipboardKeepRule::options().at(size_t(index)));
    });
    connect(&m_services.preferences, &Preferences::clipboardKeepChanged, this, &ClipboardHistorySettings::showKeepRule);
    m_options->add(new UXRow(keepTitle, std::nullopt, m_keep));

    m_recorder = new ShortcutRecorder(m_services.hotKey, m_services.sound, m_services.layout);
    m_recorder->bind(&m_services.preferences, &Preferences::clipboardShortcut, &Preferences::clipboardShortcutChanged,
                     &Preferences::setClipboardShortcut);
    m_recorder->setHasConflict(m_services.hotKey.clipboardHasConflict());
    connect(&m_services.hotKey, &SearchHotKey::clipboardHasConflictChanged, m_recorder,
            [this] { m_recorder->setHasConflict(m_services.hotKey.clipboardHasConflict()); });
    m_options->add(new UXRow(tr("Show Clipboard History", "Settings › Shortcuts: name of the shortcut"), std::nullopt,
                             m_recorder));
}

void ClipboardHistorySettings::addClearGroup()
{
    UXGroup* group = addGroup();
    auto* content = new UXTrailingRow;
    content->setSpanning();
    m_clear = new UXButton(tr("Clear History", "Menu bar menu and panel button; clears at once, pinned items stay"));
    m_clear->setObjectName(QStringLiteral("clearHistory"));
    content->addControl(m_clear);
    group->add(new UXFreeRow(content));
    // Why the history records nothing, and why it could not be cleared; hidden otherwise.
    m_status = group->addFooterText(QString());
    m_status->setObjectName(QStringLiteral("historyStatus"));
    connect(m_clear, &UXButton::clicked, &m_services.history, &ClipboardHistory::clear);
    connect(&m_services.history, &ClipboardHistory::revisionChanged, this,
            &ClipboardHistorySettings::updateEnabledStates);
    connect(&m_services.history, &ClipboardHistory::revisionChanged, this, &ClipboardHistorySettings::updateStatus);
    connect(&m_services.history, &ClipboardHistory::keyProblemChanged, this, &ClipboardHistorySettings::updateStatus);
    connect(&m_services.preferences, &Preferences::clipboardHistoryEnabledChanged, this,
            &ClipboardHistorySettings::updateStatus);
}

void ClipboardHistorySettings::showKeepRule()
{
    const auto& options = ClipboardKeepRule::options();
    const auto it = std::find(options.cbegin(), options.cend(), m_services.preferences.clipboardKeep());
    m_keep->setCurrentIndex(it == options.cend() ? -1 : int(it - options.cbegin()));
}

void ClipboardHistorySettings::updateEnabledStates()
{
    // The second group follows the switch; clearing follows the stored history, whether or not it is on.
    m_options->setEnabled(m_services.preferences.clipboardHistoryEnabled());
    m_clear->setEnabled(m_services.history.hasHistory());
}

QString ClipboardHistorySettings::onlyWhenActiveText()
{
    return tr("This desktop shows other apps' copies only to the active window, so the history records them only "
              "while a Zivadari window is active. Started with QT_QPA_PLATFORM=xcb, Zivadari reads the clipboard "
              "through XWayland and records every copy.",
              "Settings › Clipboard History: a Wayland desktop without data control (GNOME)");
}

void ClipboardHistorySettings::updateStatus()
{
    QStringList lines;
    // A history that is off records nothing anyway: the keyring does not matter then.
    if (m_services.preferences.clipboardHistoryEnabled()) {
        lines.append(ClipboardPanelModel::keyProblemText(m_services.history.keyProblem()));
        if (m_services.copiesSeenOnlyWhenActive)
            lines.append(onlyWhenActiveText());
    }
    if (!m_services.history.clearFailure().isEmpty())
        lines.append(tr("The history could not be cleared: %1", "Settings › Clipboard History: Clear History failed")
                         .arg(m_services.history.clearFailure()));
    lines.removeAll(QString());
    m_status->setText(lines.join(QLatin1Char('\n')));
    m_status->setVisible(!lines.isEmpty());
}

} // namespace zv
