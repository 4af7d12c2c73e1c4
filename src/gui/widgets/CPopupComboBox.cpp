/*
 * Signals just before the list opens, so a directly connected slot can still change its entries,
 * and after a shown list closes.
 */
#include "gui/widgets/CPopupComboBox.h"

namespace sonnelo {

CPopupComboBox::CPopupComboBox(QWidget* parent)
    : QComboBox(parent)
{ }

void CPopupComboBox::showPopup()
{
    m_popupShownFlg = true;
    emit willPopUp();
    QComboBox::showPopup();
}

void CPopupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_popupShownFlg)
        return;
    m_popupShownFlg = false;
    emit willDismiss();
}

}  // namespace sonnelo
