#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace zv {

// The About window's content: icon, name, version, tagline, five feature lines, buttons into the settings, links
// to the vendor's pages and the copyright. The compact form (inside other views) is smaller and has no
// "Settings…" button.
class AboutView : public QWidget
{
    Q_OBJECT
public:
    // Each optional: an empty one leaves its link doing nothing (and the review link shown).
    struct Ports
    {
        std::function<void()> showLibrary;
        std::function<void()> showSettings;
        std::function<void()> showReview;
        std::function<bool()> reviewSent;
    };

    static constexpr int fixedWidth = 430;

    explicit AboutView(Ports actions, bool compact = false, QWidget* parent = nullptr);

    // Shows the review link only while no review was sent; call when that may have changed.
    void updateReviewLink();

private:
    QWidget* makeFeatures();
    QWidget* makeButtons(bool compact);
    QWidget* makeLinks();
    QWidget* makeCopyright();

    Ports m_actions;
    QAbstractButton* m_reviewLink = nullptr;
};

} // namespace zv
