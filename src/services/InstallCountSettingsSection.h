#pragma once

#include "ServiceEnvironment.h"
#include "core/Scheduler.h"

#include "uikit/UXGroup.h"

#include <functional>

class QLabel;

namespace zv {

class InstallCount;
class UXButton;
class UXLinkButton;
class UXToggleRow;

// The installation-count group of the General settings page: the counting switch, the installation number with
// "Copy", the review and ideas pages of this installation, and footers that say what is sent.
class InstallCountSettingsSection : public UXGroup
{
    Q_OBJECT
public:
    struct Deps
    {
        InstallCount& count;
        // Runs the reset of "Copied".
        Scheduler& scheduler;
    };

    struct Ports
    {
        // Puts a text on the clipboard. Optional: empty, "Copy" only shows "Copied".
        std::function<void(const QString&)> copyText;
    };

    static constexpr double copiedDuration = 1.5;

    InstallCountSettingsSection(Deps deps, Ports ports, ServiceEnvironment environment, QWidget* parent = nullptr);
    ~InstallCountSettingsSection() override;

    // Copies the number and shows "Copied" until 1.5 seconds after the last copy.
    void copyID(const QString& number);
    // The number shown, copied and put in the review page's address.
    const QString& number() const { return m_number; }
    QUrl reviewAddress() const;

private:
    void showCount();
    void setCopied(bool copied);

    Deps m_deps;
    Ports m_ports;
    ServiceEnvironment m_env;
    QString m_number;
    Scheduler::TimerId m_copyReset = 0;
    UXToggleRow* m_toggle;
    QLabel* m_numberLabel = nullptr;
    UXButton* m_copy = nullptr;
    UXLinkButton* m_review = nullptr;
    QWidget* m_offFooter = nullptr;
};

} // namespace zv
