#pragma once

#include <QWidget>

namespace zv {

// A panel drawn as a card on the page: the surface colour in a rectangle with 10-point corners, clipped to it,
// with a hairline of the separator colour inside the edge.
class LibraryCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10;

    explicit LibraryCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace zv
