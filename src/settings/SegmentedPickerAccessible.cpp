#include "SegmentedPickerAccessible.h"

#include "SegmentedPicker.h"

#include <QPointer>

#include <utility>

namespace zv {

namespace {

class SegmentAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(SegmentedPicker* picker, int index)
        : m_picker(picker)
        , m_index(index)
    { }

    bool isValid() const override { return m_picker && m_index < m_picker->titles().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_picker.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_picker->titles().at(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect segment = m_picker->segmentRect(m_index);
        return QRect(m_picker->mapToGlobal(segment.topLeft()), segment.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool chosen = m_picker->selectedIndex() == m_index;
        s.checkable = true;
        s.checked = chosen;
        s.focusable = true;
        s.focused = chosen && m_picker->hasFocus();
        s.disabled = !m_picker->isEnabled();
        s.invisible = !m_picker->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid() && m_picker->isEnabled())
            m_picker->choose(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SegmentedPicker> m_picker;
    int m_index;
};

QAccessibleInterface* pickerFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("zv::SegmentedPicker"))
        return nullptr;
    auto* picker = qobject_cast<SegmentedPicker*>(object);
    return picker ? new SegmentedPickerAccessible(picker) : nullptr;
}

} // namespace

SegmentedPickerAccessible::SegmentedPickerAccessible(SegmentedPicker* picker)
    : QAccessibleWidget(picker, QAccessible::Grouping)
{ }

SegmentedPickerAccessible::~SegmentedPickerAccessible()
{
    for (QAccessibleInterface* segment : m_segments)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(segment));
}

void SegmentedPickerAccessible::install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(pickerFactory);
}

SegmentedPicker* SegmentedPickerAccessible::picker() const
{
    return static_cast<SegmentedPicker*>(object());
}

int SegmentedPickerAccessible::childCount() const
{
    return int(picker()->titles().size());
}

QAccessibleInterface* SegmentedPickerAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    while (int(m_segments.size()) <= index) {
        auto* segment = new SegmentAccessible(picker(), int(m_segments.size()));
        QAccessible::registerAccessibleInterface(segment);
        m_segments.push_back(segment);
    }
    return m_segments[std::size_t(index)];
}

int SegmentedPickerAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        if (m_segments[i] == child)
            return int(i);
    return -1;
}

QAccessibleInterface* SegmentedPickerAccessible::focusChild() const
{
    return picker()->hasFocus() ? child(picker()->selectedIndex()) : nullptr;
}

} // namespace zv
