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
};

}  // namespace sonnelo
