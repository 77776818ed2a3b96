#pragma once

#include <QWidget>

class QPainter;

namespace zv {

// A small tag that shows an abbreviation: monospaced 12-point text in the accent colour on a rounded rectangle of
// the accent at 14 % opacity. It keeps its shape for an empty abbreviation, so rows stay aligned.
class AbbreviationTag : public QWidget
{
    Q_OBJECT
public:
    static constexpr double fontSize = 12;
    static constexpr int horizontalPadding = 6;
    static constexpr int verticalPadding = 1;
    static constexpr double cornerRadius = 5;
    static constexpr double fillOpacity = 0.14;

    explicit AbbreviationTag(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    static QFont font();
    // The tag's size and drawing for `text`, shared with the list rows that draw tags without a widget.
    static QSize sizeFor(const QString& text);
    // The text as a tag `width` wide can show it: cut at the end with an ellipsis when it is longer.
    static QString elided(const QString& text, double width);
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, const QColor& accent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace zv
