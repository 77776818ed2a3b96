#pragma once

#include <QKeySequence>

namespace zv {

// What the Format menu asks of a rich-text view. The menu lives with the application and the view with the
// editor, so the menu finds the view through this interface on the widgets that hold the keyboard focus.
class FormatTarget
{
public:
    virtual ~FormatTarget() = default;

    virtual void toggleBold() = 0;
    virtual void toggleItalic() = 0;
    virtual void toggleUnderline() = 0;
    virtual void showLinkSheet() = 0;
    virtual void removeLink() = 0;
    virtual void toggleBulletedList() = 0;
    virtual void toggleNumberedList() = 0;
    virtual void choosePicture() = 0;
    virtual void confirmPlainText() = 0;

    using Action = void (FormatTarget::*)();

    // The focus widget or its nearest parent that takes the format actions; none when no view has the focus.
    static FormatTarget* focused();
    // The key of a Format command (Ctrl+B for bold, ...); empty for the commands without one.
    static QKeySequence keyFor(Action action);
    // The command whose key `key` is; none for any other key.
    static Action actionFor(QKeyCombination key);
};

} // namespace zv
