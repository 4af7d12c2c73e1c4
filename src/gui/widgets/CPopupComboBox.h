#pragma once

#include <QComboBox>

namespace sonnelo {

// A combo box that says when its list is about to open and when it has closed, so a
// panel can change the list's entries around the user's pick.
class CPopupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CPopupComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

signals:
    void willPopUp();
    void willDismiss();

private:
    // Qt also hides the list when the box itself is hidden, even while its owner is
    // being destroyed; only a list that was popped up is dismissed.
    bool m_popupShownFlg = false;
};

}  // namespace sonnelo
