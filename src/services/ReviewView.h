#pragma once

#include "ServiceEnvironment.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QProgressBar;

namespace zv {

class Review;
class ReviewTextEditor;
class StarRating;
class UXButton;
class UXLabel;

// The review window's content, 460 points wide: the form (stars, name, text with its hint and counter, the
// disclosure, the last message, Cancel and Send Review) until the installation has reviewed, then the sent
// state with "Done". The controls write the shared review directly and follow it.
class ReviewView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 460;

    ReviewView(Review& review, const ServiceEnvironment& environment, std::function<void()> onClose,
               QWidget* parent = nullptr);

    // The hint under the text: "At least 20 characters" while the trimmed text is shorter, else nothing.
    static std::optional<QString> hintText(const QString& text);
    // The counter under the text: the trimmed text's scalar count of 800, red past 800.
    static QString counterText(const QString& text);
    static bool counterIsOver(const QString& text);

    bool showsSentState() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeForm(const ServiceEnvironment& environment);
    QWidget* makeSentState();
    QWidget* makeTextFooter();
    QWidget* makeButtons();
    void sendReview();
    void showReview();
    void showForm();
    void showSent();

    Review& m_review;
    std::function<void()> m_onClose;
    ServiceEnvironment m_environment;
    QWidget* m_form = nullptr;
    QWidget* m_sent = nullptr;
    StarRating* m_stars = nullptr;
    QLineEdit* m_name = nullptr;
    ReviewTextEditor* m_text = nullptr;
    UXLabel* m_hint = nullptr;
    UXLabel* m_counter = nullptr;
    QWidget* m_message = nullptr;
    UXLabel* m_messageText = nullptr;
    QProgressBar* m_spinner = nullptr;
    UXButton* m_send = nullptr;
    UXButton* m_done = nullptr;
    UXLabel* m_sentTitle = nullptr;
    UXLabel* m_sentText = nullptr;
};

} // namespace zv
