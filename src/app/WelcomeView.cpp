#include "WelcomeView.h"

#include "AppInfo.h"
#include "InputSourceSetup.h"

#include "panels/GlobalShortcutHotKeys.h"
#include "panels/SearchHotKey.h"
#include "platform/Accessibility.h"
#include "platform/GlobalShortcuts.h"
#include "platform/LoginItem.h"
#include "preferences/Preferences.h"
#include "uikit/UXButton.h"
#include "uikit/UXLabel.h"
#include "uikit/UXSwitch.h"
#include "uikit/UXSymbols.h"
#include "uikit/UXTheme.h"
#include "uikit/UXTrailingRow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zv {

namespace {

// The step number on a filled accent circle.
class StepBadge final : public QWidget
{
public:
    explicit StepBadge(int number)
        : m_number(number)
    {
        setFixedSize(26, 26);
        UXTheme::shared().follow(this, [this](const UXColors&) { QWidget::update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(UXTheme::shared().colors().accentFill);
        painter.drawEllipse(rect());
        QFont font = painter.font();
        font.setPointSizeF(14);
        font.setPixelSize(14);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// A step row's rounded, faintly tinted background.
class StepRow final : public QWidget
{
public:
    StepRow()
    {
        UXTheme::shared().follow(this, [this](const UXColors&) { QWidget::update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = UXTheme::shared().colors().text;
        fill.setAlphaF(0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

WelcomeView::WelcomeView(Deps sources, Ports actions, QWidget* parent)
    : QWidget(parent)
    , m_sources(sources)
    , m_actions(std::move(actions))
    , m_granted(sources.accessibility.isTrusted())
{
    setObjectName(QStringLiteral("welcomeView"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());

    auto* steps = new QVBoxLayout;
    steps->setContentsMargins(28, 0, 28, 0);
    steps->setSpacing(12);
    m_permissionText = new UXLabel({}, 12, QFont::Normal, &UXColors::secondaryText);
    m_permissionText->setObjectName(QStringLiteral("welcomePermissionText"));
    if (m_sources.inputSource)
        //: Welcome guide, step 1 title in a Wayland session
        steps->addWidget(makeStep(1, tr("Input Source"), m_permissionText, makeInputSourceControl()));
    else
        //: Welcome guide, step 1 title
        steps->addWidget(makeStep(1, tr("Accessibility"), m_permissionText, makePermissionControl()));

    m_searchText = new UXLabel({}, 12, QFont::Normal, &UXColors::secondaryText);
    m_searchText->setObjectName(QStringLiteral("welcomeSearchText"));
    // The command to bind is copied from here into the desktop's settings.
    m_searchText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    //: Welcome guide, step 2 button; opens the General settings
    auto* customize = new UXButton(tr("Customize"));
    customize->setObjectName(QStringLiteral("welcomeCustomize"));
    connect(customize, &QAbstractButton::clicked, this, [this] {
        if (m_actions.showGeneralSettings)
            m_actions.showGeneralSettings();
    });
    //: Welcome guide, step 2 title
    steps->addWidget(makeStep(2, tr("Search your snippets"), m_searchText, customize));

    m_trayText = new UXLabel({}, 12, QFont::Normal, &UXColors::secondaryText);
    m_trayText->setObjectName(QStringLiteral("welcomeTrayText"));
    //: Welcome guide, step 3 title
    steps->addWidget(makeStep(3, tr("Find Zivadari in the tray"), m_trayText, makeLoginSwitch()));
    if (!m_sources.peerNames.isEmpty())
        steps->addWidget(makeImportStep());
    column->addLayout(steps);

    m_doneButton = new UXButton;
    m_doneButton->setObjectName(QStringLiteral("welcomeDone"));
    m_doneButton->setPrimary(true);
    connect(m_doneButton, &QAbstractButton::clicked, this, [this] {
        if (m_actions.done)
            m_actions.done();
    });
    column->addSpacing(26);
    column->addWidget(m_doneButton, 0, Qt::AlignHCenter);
    column->addSpacing(26);

    // The guide itself holds the keyboard until the user tabs to a control, so that Return means the bottom button
    // then, and the button that has the keyboard once there is one.
    setFocusPolicy(Qt::ClickFocus);
    connect(&m_sources.preferences, &Preferences::prefixChanged, this, &WelcomeView::update);
    connect(&m_sources.preferences, &Preferences::searchShortcutChanged, this, &WelcomeView::update);
    if (m_sources.hotKey)
        connect(m_sources.hotKey, &SearchHotKey::hasConflictChanged, this, &WelcomeView::update);
    if (m_sources.globalShortcuts)
        connect(m_sources.globalShortcuts, &GlobalShortcuts::stateChanged, this, &WelcomeView::update);

    update();
    connect(&m_sources.accessibility, &Accessibility::trustChanged, this, &WelcomeView::trustChanged);
    if (m_sources.inputSource)
        connect(m_sources.inputSource, &InputSourceSetup::changed, this, &WelcomeView::update);
}

void WelcomeView::showEvent(QShowEvent* event)
{
    if (!window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

void WelcomeView::keyPressEvent(QKeyEvent* event)
{
    // Here only when no button took it: a focused button presses itself.
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (activates && !(event->modifiers() & ~Qt::KeypadModifier)) {
        m_doneButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* WelcomeView::makeHeader()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 34, 0, 24);
    column->setSpacing(8);
    auto* icon = new QLabel;
    icon->setFixedSize(84, 84);
    icon->setPixmap(appIcon().pixmap(QSize(84, 84), 2.0));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    //: Welcome guide title and window title; do not translate the application's name
    auto* title = new UXLabel(tr("Welcome to Zivadari"), 26, QFont::Bold);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    //: Welcome guide, below the title
    column->addWidget(new UXLabel(tr("Type a short abbreviation, get the full text, in every app."), 13, QFont::Normal,
                                  &UXColors::secondaryText),
                      0, Qt::AlignHCenter);
    return header;
}

QWidget* WelcomeView::makeStep(int number, const QString& title, UXLabel* text, QWidget* control)
{
    auto* step = new StepRow;
    step->setObjectName(QStringLiteral("welcomeStep%1").arg(number));
    auto* row = new QHBoxLayout(step);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(new StepBadge(number), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    words->addWidget(new UXLabel(title, 13, QFont::DemiBold));
    text->setWrapping(true);
    words->addWidget(text);
    row->addLayout(words, 1);
    row->addSpacing(12);
    row->addWidget(control, 0, Qt::AlignTop);
    return step;
}

namespace {
// "AutoKey", or "AutoKey and espanso".
QString peerList(const QStringList& names)
{
    if (names.size() < 2)
        return names.value(0);
    //: Welcome guide, step 4: two other text expanders named together
    return WelcomeView::tr("%1 and %2").arg(names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.last());
}
} // namespace

// Someone switching from another text expander brings their snippets in one click.
QWidget* WelcomeView::makeImportStep()
{
    auto* text = new UXLabel({}, 12, QFont::Normal, &UXColors::secondaryText);
    text->setObjectName(QStringLiteral("welcomeImportText"));
    //: Welcome guide, step 4 text; %1 names the other text expanders found, e.g. "AutoKey and espanso"
    text->setText(tr("Snippets from %1 were found on this computer. Import them: each of their folders or files "
                     "becomes a group here, and nothing there changes.")
                      .arg(peerList(m_sources.peerNames)));
    //: Welcome guide, step 4 button
    auto* button = new UXButton(tr("Import"));
    button->setObjectName(QStringLiteral("welcomeImport"));
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        // Once is enough: a second import would only skip what the first brought.
        button->setEnabled(false);
        if (m_actions.importPeerSnippets)
            m_actions.importPeerSnippets();
    });
    //: Welcome guide, step 4 title
    return makeStep(4, tr("Bring your snippets"), text, button);
}

QWidget* WelcomeView::makePermissionControl()
{
    auto* control = new UXTrailingRow;
    m_checkMark = new QLabel;
    m_checkMark->setObjectName(QStringLiteral("welcomeGranted"));
    m_checkMark->setPixmap(UXSymbols::pixmap(QStringLiteral("checkmark.circle.fill"), 22, QColor(0x34C759), 2));
    control->addControl(m_checkMark);
    //: Welcome guide, step 1 button; opens the desktop's accessibility settings
    m_openSettings = new UXButton(tr("Open Settings"));
    m_openSettings->setObjectName(QStringLiteral("welcomeOpenSettings"));
    connect(m_openSettings, &QAbstractButton::clicked, this, [this] {
        if (m_actions.openAccessibilitySettings)
            m_actions.openAccessibilitySettings();
    });
    control->addControl(m_openSettings);
    //: Welcome guide, step 1 button
    m_continue = new UXButton(tr("Continue"));
    m_continue->setObjectName(QStringLiteral("welcomeContinue"));
    m_continue->setPrimary(true);
    connect(m_continue, &QAbstractButton::clicked, this, [this] {
        m_requested = true;
        update();
        // The answer is not awaited: a grant is announced to the trust observer.
        if (m_actions.requestTrust)
            m_actions.requestTrust();
    });
    control->addControl(m_continue);
    return control;
}

QWidget* WelcomeView::makeInputSourceControl()
{
    auto* control = new UXTrailingRow;
    m_checkMark = new QLabel;
    m_checkMark->setObjectName(QStringLiteral("welcomeGranted"));
    m_checkMark->setPixmap(UXSymbols::pixmap(QStringLiteral("checkmark.circle.fill"), 22, QColor(0x34C759), 2));
    control->addControl(m_checkMark);
    //: Welcome guide, step 1 button in a Wayland session on GNOME; adds the program to the input sources
    m_addInputSource = new UXButton(tr("Add Input Source"));
    m_addInputSource->setObjectName(QStringLiteral("welcomeAddInputSource"));
    m_addInputSource->setPrimary(true);
    connect(m_addInputSource, &QAbstractButton::clicked, this, &WelcomeView::addInputSource);
    control->addControl(m_addInputSource);
    //: Welcome guide, step 1 button in a Wayland session; opens the help window
    m_help = new UXButton(tr("Help"));
    m_help->setObjectName(QStringLiteral("welcomeHelp"));
    connect(m_help, &QAbstractButton::clicked, this, [this] {
        if (m_actions.showHelp)
            m_actions.showHelp();
    });
    control->addControl(m_help);
    return control;
}

void WelcomeView::addInputSource()
{
    if (!m_sources.inputSource)
        return;
    m_addFailed = !m_sources.inputSource->add();
    update();
}

WelcomeView::InputSourceFace WelcomeView::inputSourceFace() const
{
    const InputSourceSetup* setup = m_sources.inputSource;
    if (!setup)
        return InputSourceFace::Explain;
    if (setup->isChosen())
        return InputSourceFace::Chosen;
    if (setup->isUnlisted())
        return InputSourceFace::Install;
    if (setup->canAdd())
        return setup->isAdded() ? InputSourceFace::Choose : InputSourceFace::Add;
    return InputSourceFace::Explain;
}

QString WelcomeView::inputSourceText() const
{
    switch (inputSourceFace()) {
    case InputSourceFace::Chosen:
        //: Welcome guide, step 1 once the permission is there
        return tr("Done. Abbreviations now turn into text as you type.");
    case InputSourceFace::Install:
        //: Welcome guide, step 1 in a Wayland session when IBus runs but does not know the program
        return tr("IBus does not offer Lumeno Zivadari as an input source yet: its component file is missing from "
                  "/usr/share/ibus/component. Install it with \"sudo make install-ibus-component\" (a package "
                  "installs it), then log in again.");
    case InputSourceFace::Add:
        if (m_addFailed)
            //: Welcome guide, step 1 in a Wayland session on GNOME, when GNOME did not take the input source
            return tr("GNOME did not take the input source. Add it in Settings › Keyboard: click \"Add Input "
                      "Source…\" and search for Lumeno Zivadari.");
        //: Welcome guide, step 1 in a Wayland session on GNOME
        return tr("In a Wayland session, Lumeno Zivadari expands abbreviations as an input source. Add it to your "
                  "input sources; your keyboard layout stays as it is.");
    case InputSourceFace::Choose:
        //: Welcome guide, step 1 in a Wayland session on GNOME, once the input source is added
        return tr("Lumeno Zivadari is among your input sources. Choose it in the keyboard menu of the top bar, or "
                  "press Super+Space.");
    case InputSourceFace::Explain:
        break;
    }
    if (m_sources.inputSource->desktop() == InputSourceSetup::Desktop::Gnome)
        //: Welcome guide, step 1 in a Wayland session on GNOME, when its input sources cannot be changed from here
        return tr("In a Wayland session, Lumeno Zivadari expands abbreviations as an input source. Add it in "
                  "Settings › Keyboard: click \"Add Input Source…\" and search for Lumeno Zivadari. Then choose it "
                  "in the keyboard menu of the top bar.");
    if (m_sources.inputSource->desktop() == InputSourceSetup::Desktop::Kde)
        //: Welcome guide, step 1 in a Wayland session on KDE Plasma
        return tr("In a Wayland session, Lumeno Zivadari expands abbreviations as an input source of IBus. In System "
                  "Settings › Keyboard › Virtual Keyboard, choose \"IBus Wayland\", then choose Lumeno Zivadari in "
                  "the IBus menu of the system tray.");
    //: Welcome guide, step 1 in a Wayland session on other desktops (sway, Hyprland ...)
    return tr("In a Wayland session, Lumeno Zivadari expands abbreviations as an input source of IBus. Start IBus "
              "with your session and choose Lumeno Zivadari as its input source; Help says how.");
}

bool WelcomeView::ready() const
{
    return m_sources.inputSource ? inputSourceFace() == InputSourceFace::Chosen : m_granted;
}

QWidget* WelcomeView::makeLoginSwitch()
{
    auto* control = new UXTrailingRow(6);
    //: Welcome guide, step 3 switch
    const QString title = tr("Open at login");
    control->addControl(new UXLabel(title, 12));
    m_loginSwitch = new UXSwitch(nullptr, &m_sources.scheduler);
    m_loginSwitch->setObjectName(QStringLiteral("welcomeLaunchAtLogin"));
    // The label beside it is not tied to the switch: a screen reader would say only "toggle button".
    m_loginSwitch->setAccessibleName(title);
    m_loginSwitch->setChecked(m_sources.loginItem && m_sources.loginItem->isEnabled());
    m_loginSwitch->setEnabled(m_sources.loginItem != nullptr);
    // Only the user's clicks register; the switch then shows what really happened.
    connect(m_loginSwitch, &QAbstractButton::clicked, this, &WelcomeView::launchAtLoginChanged);
    control->addControl(m_loginSwitch);
    return control;
}

void WelcomeView::launchAtLoginChanged(bool on)
{
    if (!m_sources.loginItem)
        return;
    setLaunchAtLogin(*m_sources.loginItem, on, m_actions.showLoginItemError);
    m_loginSwitch->setChecked(m_sources.loginItem->isEnabled());
}

WelcomeView::Face WelcomeView::face() const
{
    if (m_granted)
        return Face::Granted;
    return m_requested ? Face::OpenSettings : Face::Continue;
}

void WelcomeView::trustChanged()
{
    const bool trusted = m_sources.accessibility.isTrusted();
    if (trusted == m_granted)
        return;
    m_granted = trusted;
    update();
    if (m_actions.refreshExpander)
        m_actions.refreshExpander();
}

QString WelcomeView::searchStepText() const
{
    // Where the desktop passes no press on, any combination named here would do nothing: the desktop's own
    // keyboard settings bind the command instead.
    if (m_sources.globalShortcuts && !m_sources.searchCommand.isEmpty() &&
        !m_sources.globalShortcuts->reaches(GlobalShortcutHotKeys::searchId))
        //: Welcome guide, step 2 on a desktop that passes no shortcut on to programs (sway, GNOME before 48); the
        //: value is a command
        return tr("This desktop passes no shortcut on to Lumeno Zivadari. To find a snippet and insert it from "
                  "anywhere, bind a key to this command in the desktop's keyboard settings:\n%1")
            .arg(m_sources.searchCommand);
    const std::optional<KeyShortcut> shortcut = m_sources.preferences.searchShortcut();
    if (!shortcut)
        //: Welcome guide, step 2 without a search shortcut
        return tr("Set a shortcut to find a snippet and insert it from anywhere.");
    if (m_sources.hotKey && m_sources.hotKey->hasConflict())
        //: Welcome guide, step 2 while another program holds the search shortcut; the value is the shortcut
        return tr("%1 is taken by another program, often the window manager. Click Customize to choose another "
                  "shortcut to find a snippet and insert it from anywhere.")
            .arg(shortcut->text(m_sources.layout));
    //: Welcome guide, step 2; the value is the shortcut, such as Alt+Space
    return tr("Press %1 anywhere to find a snippet and insert it.").arg(shortcut->text(m_sources.layout));
}

QString WelcomeView::trayStepText() const
{
    //: Welcome guide, step 3; the value is the abbreviation prefix, written right before thx
    const QString text = tr("Click the braces icon to open your snippets, pause expansion or change settings. Try it "
                            "now: type %1thx in any text field.")
                             .arg(m_sources.preferences.prefix());
    if (!m_sources.loginItem || !m_sources.loginItem->startsBuildTree())
        return text;
    //: Welcome guide, step 3, after its text when the program runs from the folder it was built in
    return text + u' ' +
        tr("This copy runs from its build folder: “Open at login” starts it only while that folder stays. An "
           "installed copy takes the entry over when it first starts.");
}

void WelcomeView::update()
{
    if (m_sources.inputSource)
        updateInputSource();
    else
        updatePermission();
    m_searchText->setText(searchStepText());
    m_trayText->setText(trayStepText());
    m_doneButton->setText(ready() ?
                                  //: Welcome guide, bottom button once the permission is there
                              tr("Get Started")
                                  :
                                  //: Welcome guide, bottom button
                              tr("Later"));
    m_doneButton->updateGeometry();
}

void WelcomeView::updatePermission()
{
    const Face now = face();
    m_checkMark->setVisible(now == Face::Granted);
    m_openSettings->setVisible(now == Face::OpenSettings);
    m_continue->setVisible(now == Face::Continue);
    m_permissionText->setText(
        now == Face::Granted ?
                             //: Welcome guide, step 1 once the permission is there
            tr("Done. Abbreviations now turn into text as you type.")
                             :
                             //: Welcome guide, step 1 before the permission is there
            tr("To find abbreviations, Lumeno Zivadari has to see what you type. It keeps only the last few characters "
               "in memory, compares them with your abbreviations and forgets them. Nothing you type is stored or "
               "sent anywhere, and nothing is read in password fields."));
}

void WelcomeView::updateInputSource()
{
    const InputSourceFace now = inputSourceFace();
    m_checkMark->setVisible(now == InputSourceFace::Chosen);
    m_addInputSource->setVisible(now == InputSourceFace::Add);
    m_help->setVisible(now != InputSourceFace::Chosen && now != InputSourceFace::Add);
    m_permissionText->setText(inputSourceText());
}

} // namespace zv
