#pragma once

#include <QWidget>

#include <array>

class QToolButton;

namespace zv {

// Five star buttons, 6 points apart: stars up to the rating are filled orange, the others outlined in the
// secondary colour. A click sets the rating to the star's number (it never clears it). For assistive
// technologies the row is one adjustable element, "Rating", whose value reads "n of 5 stars".
class StarRating : public QWidget
{
    Q_OBJECT
public:
    static constexpr int starCount = 5;
    static constexpr double starSize = 26;

    explicit StarRating(QWidget* parent = nullptr);

    int rating() const { return m_rating; }
    void setRating(int rating);
    // The accessibility actions: one more or one fewer star, within 1 to 5 (from none, either gives 1).
    void increment();
    void decrement();

    static QString starsText(int count);
    QToolButton* star(int number) const { return m_stars[number - 1]; }

Q_SIGNALS:
    // The user chose a rating (a click or an accessibility action).
    void ratingChosen(int rating);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int rating);
    void paintStars();

    int m_rating = 0;
    std::array<QToolButton*, starCount> m_stars {};
};

} // namespace zv
