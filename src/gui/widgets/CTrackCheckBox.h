#pragma once

#include <QButtonGroup>
#include <QCheckBox>

namespace sonnelo {

// One box of a track matrix. The matrix is a QButtonGroup (tags are track numbers),
// and a button in a group takes Tab away from its group mates whenever it gets the
// focus, the way a row of radio buttons works. Track boxes are independent choices:
// each keeps Tab, so Tab visits every track and Space toggles it.
class CTrackCheckBox : public QCheckBox {
public:
    explicit CTrackCheckBox(const QString& text, QWidget* parent = nullptr)
        : QCheckBox(text, parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QCheckBox::focusInEvent(event);
        if (QButtonGroup* matrix = group()) {
            for (QAbstractButton* cell : matrix->buttons())
                cell->setFocusPolicy(Qt::StrongFocus);
        }
    }
};

}  // namespace sonnelo
