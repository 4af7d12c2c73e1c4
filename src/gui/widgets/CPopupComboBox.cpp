#include "gui/widgets/CPopupComboBox.h"

namespace sonnelo {

CPopupComboBox::CPopupComboBox(QWidget* parent)
    : QComboBox(parent)
{ }

void CPopupComboBox::showPopup()
{
    emit willPopUp();
    QComboBox::showPopup();
}

void CPopupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit willDismiss();
}

}  // namespace sonnelo
