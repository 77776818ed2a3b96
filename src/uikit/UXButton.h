#pragma once

#include <QAbstractButton>

namespace zv {

// The kit's button: a one-line 14-point medium label, 12 points beside it and 4 above and below, at least 30
// high, on a rounded surface with a hairline border; or filled with the accent when primary. It keeps its ideal
// size: never stretched, never squeezed.
class UXButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Role { Normal, Destructive };

    explicit UXButton(const QString& title = {}, QWidget* parent = nullptr);

    void setPrimary(bool primary);
    void setRole(Role role);
    Role role() const { return m_role; }

    // The colours drawn now: label, fill and border.
    QColor labelColor() const;
    QColor fillColor() const;
    QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_primary = false;
    Role m_role = Role::Normal;
};

} // namespace zv
