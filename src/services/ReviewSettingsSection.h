#pragma once

#include "ServiceEnvironment.h"

#include "uikit/UXGroup.h"

#include <functional>

namespace zv {

class Review;
class UXButton;
class UXRow;

// The review group of the General settings page: "Write a Review…" until this installation has reviewed, then
// the "Review Sent" label.
class ReviewSettingsSection : public UXGroup
{
    Q_OBJECT
public:
    ReviewSettingsSection(Review& review, const ServiceEnvironment& environment, std::function<void()> openWindow,
                          QWidget* parent = nullptr);

private:
    void showReviewed();

    Review& m_review;
    UXButton* m_write;
    QWidget* m_sent;
};

} // namespace zv
