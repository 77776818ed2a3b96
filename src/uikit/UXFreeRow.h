#pragma once

#include <QWidget>

namespace zv {

// A box row of free content in the 15-point font, as tall and padded as a labelled row.
class UXFreeRow : public QWidget
{
    Q_OBJECT
public:
    explicit UXFreeRow(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

} // namespace zv
