#include "gui/widgets/CPopupComboBox.h"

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
