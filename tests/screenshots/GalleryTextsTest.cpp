// Reads every text the gallery's windows show (labels, buttons, fields, menus, names for assistive technologies)
// and checks it against the words of other systems a Linux user should not meet.
#include "Gallery.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace zv;

namespace {

QStringList textsOf(QWidget* window)
{
    QStringList texts {window->windowTitle()};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        texts << widget->accessibleName() << widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            texts << field->text() << field->placeholderText();
        if (auto* list = qobject_cast<QListWidget*>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        for (QAction* action : widget->actions())
            texts << action->text() << action->toolTip();
    }
    return texts;
}

} // namespace

TEST(GalleryTexts, NoWindowNamesAnotherSystemsKeysOrServices)
{
    struct Word
    {
        const char* word;
        const char* why;
    };
    const Word foreign[] = {
        {"⌘", "a key symbol of another system"},
        {"⌥", "a key symbol of another system"},
        {"⇧", "a key symbol of another system"},
        {"⌃", "a key symbol of another system"},
        {"⌫", "a key symbol of another system"},
        {"Alt-", "the desktop joins keys with +"},
        {"Command", "the desktop's key is Ctrl"},
        {"Option", "the desktop's key is Alt"},
        {"iCloud", "a service of another system"},
        {"OneDrive", "a service of another system"},
        {"Finder", "the desktop's file manager"},
        {"Secure Keyboard Entry", "a setting of another system"},
        {"System Preferences", "a place of another system"},
        {"on a Mac", "names other systems where this one is meant"},
        {"for Windows and Linux", "this is the Linux edition"},
    };
    for (const gallery::Entry& entry : gallery::entries()) {
        std::unique_ptr<QWidget> window(entry.make());
        const QStringList texts = textsOf(window.get());
        for (const Word& word : foreign) {
            const QString needle = QString::fromUtf8(word.word);
            for (const QString& text : texts)
                EXPECT_FALSE(text.contains(needle)) << qPrintable(entry.name) << ": \"" << qPrintable(text)
                                                    << "\" says " << word.word << ", " << word.why;
        }
    }
}

// What a screen reader says for each control a user can reach: a switch or an icon button without a name is read
// as "toggle button" and nothing more.
TEST(GalleryTexts, EveryControlHasAName)
{
    const QAccessible::Role controls[] = {
        QAccessible::Button,       QAccessible::CheckBox,       QAccessible::RadioButton, QAccessible::ComboBox,
        QAccessible::EditableText, QAccessible::Slider,         QAccessible::SpinBox,     QAccessible::ButtonMenu,
        QAccessible::PageTab,      QAccessible::ButtonDropDown,
    };
    for (const gallery::Entry& entry : gallery::entries()) {
        std::unique_ptr<QWidget> window(entry.make());
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(window.get()) || widget->focusPolicy() == Qt::NoFocus)
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            if (!accessible ||
                std::find(std::begin(controls), std::end(controls), accessible->role()) == std::end(controls))
                continue;
            EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
                << qPrintable(entry.name) << ": a " << widget->metaObject()->className() << " ("
                << qPrintable(widget->objectName()) << ") has no accessible name";
        }
    }
}
