#pragma once

#include <QComboBox>

namespace zv {

// The kit's pop-up picker: a combo box drawn as the kit's controls are, whatever the desktop's style: a rounded
// surface with a hairline border, text in the palette's text colour (readable in the dark appearance), a height a
// pointer hits easily, the focus ring in the accent colour, and its list in the same colours.
class UXPicker : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int minimumHeight = 26;
    static constexpr int minimumWidth = 72;
    static constexpr int arrowWidth = 22;

    explicit UXPicker(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For a picker of single characters that look alike ("." and ","): monospaced and larger.
    void showCharacters();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();
};

} // namespace zv
