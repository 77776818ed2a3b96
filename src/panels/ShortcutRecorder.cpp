#include "ShortcutRecorder.h"

#include "uikit/UXFocusRing.h"
#include "uikit/UXFont.h"
#include "uikit/UXIconButton.h"
#include "uikit/UXTheme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace zv {

namespace {

constexpr double labelSize = 13;
constexpr QMargins labelInsets {8, 3, 8, 3};
constexpr double idleBorderOpacity = 0.35;
const QColor conflictOrange(0xFF, 0x95, 0x00);

} // namespace

ShortcutRecordButton::ShortcutRecordButton(ShortcutRecorder& owner)
    : QAbstractButton(&owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("recordButton"));
    // Reached with Tab like any other control: the welcome guide sends users whose window manager holds the
    // default shortcut here, and not all of them have a mouse at hand.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    UXTheme::shared().follow(this, [this](const UXColors&) { update(); });
}

QFont ShortcutRecordButton::labelFont() const
{
    const bool showsShortcut = m_owner.shortcut() && !m_owner.isRecording();
    return UXFont::system(labelSize, showsShortcut ? QFont::Medium : QFont::Normal);
}

QColor ShortcutRecordButton::labelColor() const
{
    const UXColors colors = UXTheme::shared().colors();
    if (m_owner.isRecording())
        return colors.accent;
    return m_owner.shortcut() ? colors.text : colors.secondaryText;
}

QColor ShortcutRecordButton::borderColor() const
{
    const UXColors colors = UXTheme::shared().colors();
    if (m_owner.isRecording())
        return colors.accent;
    if (m_owner.hasConflict())
        return conflictOrange;
    QColor idle = colors.secondaryText;
    idle.setAlphaF(float(idleBorderOpacity));
    return idle;
}

double ShortcutRecordButton::borderWidth() const
{
    return m_owner.isRecording() ? 2 : 1;
}

QSize ShortcutRecordButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const double width = metrics.horizontalAdvance(m_owner.labelText()) + labelInsets.left() + labelInsets.right();
    const double height = metrics.height() + labelInsets.top() + labelInsets.bottom();
    return QSize(std::max(minimumWidth, int(std::ceil(width))), int(std::ceil(height))) +
        QSize(2 * ringRoom, 2 * ringRoom);
}

void ShortcutRecordButton::keyPressEvent(QKeyEvent* event)
{
    // Return starts a recording as Space does; once recording, every key goes to the recorder first.
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (activates && !(event->modifiers() & ~Qt::KeypadModifier)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ShortcutRecordButton::paintEvent(QPaintEvent*)
{
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Off with its page's group (the history's shortcut while the history is off), like the kit's buttons.
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF surface = QRectF(rect()).adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom);
    const double inset = borderWidth() / 2;
    QPainterPath shape;
    shape.addRoundedRect(surface.adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(borderColor(), borderWidth()));
    painter.drawPath(shape);
    // Outside the border, which already takes the accent while recording.
    UXFocusRing::paintAround(painter, *this, surface, cornerRadius);
    painter.setFont(labelFont());
    painter.setPen(labelColor());
    painter.drawText(surface.toRect().marginsRemoved(labelInsets), Qt::AlignCenter | Qt::TextSingleLine,
                     m_owner.labelText());
}

ShortcutRecorder::ShortcutRecorder(SearchHotKey& hotKey, Sound& sound, const KeyboardLayout* layout, QWidget* parent)
    : QWidget(parent)
    , m_recorder(hotKey, sound)
    , m_layout(layout)
    , m_record(new ShortcutRecordButton(*this))
{
    setObjectName(QStringLiteral("shortcutRecorder"));
    auto* layoutBox = new QHBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(6);
    layoutBox->addWidget(m_record);
    auto* remove =
        new UXIconButton(QStringLiteral("xmark.circle.fill"), 14, &UXColors::secondaryText, tr("Remove shortcut"));
    remove->setPixelRatio(2);
    m_remove = remove;
    m_remove->setObjectName(QStringLiteral("removeShortcut"));
    m_remove->setFocusPolicy(Qt::StrongFocus);
    m_remove->setGraphicsEffect(new QGraphicsOpacityEffect(m_remove));
    layoutBox->addWidget(m_remove);
    connect(m_record, &QAbstractButton::clicked, this, &ShortcutRecorder::toggleRecording);
    connect(m_remove, &QToolButton::clicked, this, [this] { edit(std::nullopt); });
    connect(&m_recorder, &ShortcutKeyRecorder::isRecordingChanged, this, &ShortcutRecorder::updateState);
    connect(&m_recorder, &ShortcutKeyRecorder::isRecordingChanged, this, &ShortcutRecorder::holdKeyboard);
    updateState();
}

ShortcutRecorder::~ShortcutRecorder()
{
    m_recorder.stop();
    if (QWidget::keyboardGrabber() == m_record)
        m_record->releaseKeyboard();
}

void ShortcutRecorder::setShortcut(const std::optional<KeyShortcut>& shortcut)
{
    m_shortcut = shortcut;
    updateState();
}

void ShortcutRecorder::setHasConflict(bool conflict)
{
    m_hasConflict = conflict;
    updateState();
}

QString ShortcutRecorder::labelText() const
{
    if (isRecording())
        return tr("Type shortcut…");
    if (m_shortcut)
        return m_shortcut->text(m_layout);
    return tr("Record Shortcut");
}

QString ShortcutRecorder::toolTipText() const
{
    if (m_hasConflict)
        return tr("Another app already uses this shortcut.");
    return tr("Click, then press the new shortcut. Esc cancels, Backspace clears.");
}

void ShortcutRecorder::toggleRecording()
{
    if (isRecording())
        m_recorder.stop();
    else
        m_recorder.start([this](const std::optional<KeyShortcut>& value) { edit(value); });
}

void ShortcutRecorder::edit(const std::optional<KeyShortcut>& value)
{
    // The owner's setting comes back through setShortcut(); without an owner the control keeps it itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&ShortcutRecorder::edited)))
        Q_EMIT edited(value);
    else
        setShortcut(value);
}

void ShortcutRecorder::updateState()
{
    const bool removable = m_shortcut && !isRecording();
    // Always laid out, so the row keeps its width; invisible and inert when there is nothing to remove.
    static_cast<QGraphicsOpacityEffect*>(m_remove->graphicsEffect())->setOpacity(removable ? 1.0 : 0.0);
    m_remove->setEnabled(removable);
    m_record->setToolTip(toolTipText());
    m_record->setAccessibleName(labelText());
    m_record->updateGeometry();
    m_record->update();
}

void ShortcutRecorder::holdKeyboard()
{
    // While recording the keyboard is ours alone: a combination the window manager holds (Alt+Space opens its
    // window menu) comes here, is recorded, and is then reported as taken when it cannot be registered.
    if (isRecording())
        m_record->grabKeyboard();
    else if (QWidget::keyboardGrabber() == m_record)
        m_record->releaseKeyboard();
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    // A control that leaves the screen (the page is left) ends its recording and brings the hot keys back.
    m_recorder.stop();
    QWidget::hideEvent(event);
}

} // namespace zv
