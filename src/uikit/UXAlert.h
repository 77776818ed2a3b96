#pragma once

#include <QMessageBox>
#include <QPixmap>

class QDialogButtonBox;
class QPushButton;

namespace zv {

// The one look of every alert: the program's name as the window title (a whole sentence would be cut off in the
// title bar), the program's icon or, for a warning, the warning sign, the message in bold over the informative
// text, which gets room to run over a few lines. Texts are plain: a message can name a snippet or a group.
class UXAlert : public QMessageBox
{
    Q_OBJECT
public:
    enum class Sign { Application, Warning };

    UXAlert(const QString& message, const QString& informativeText, QWidget* parent = nullptr,
            Sign sign = Sign::Application);

    // A button whose action cannot be undone ("Delete"): its title in the kit's destructive red.
    QPushButton* addDestructiveButton(const QString& title);
    // The one button of an alert that only tells: "OK", as the other alerts' buttons, without the stock mnemonic
    // and check mark icon; the default button.
    QPushButton* addOkButton();

    // Lays out `box` in the order of the desktop's own dialogs: where the platform gives no order of its own (no
    // desktop theme plugin, so Windows order), the GTK order, the affirmative button on the right.
    static void orderButtonsAsTheDesktop(QDialogButtonBox& box);

    static constexpr int informativeWidth = 320;
    static constexpr int iconSize = 64;

    // The program's icon `size` points square: the window icon when the program set one, else the braces on the
    // accent.
    static QPixmap appIcon(int size, qreal devicePixelRatio = 2);

private:
    void emphasiseMessage();
};

} // namespace zv
