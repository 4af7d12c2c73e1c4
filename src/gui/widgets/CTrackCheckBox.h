#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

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

// The 16 boxes of a track matrix put into group (tags 0 to 15, tracks 1 to 16), laid out
// in four rows of four that keep their own width.
inline QHBoxLayout* makeTrackMatrix(QButtonGroup& group, int trackCount)
{
    group.setExclusive(false);
    auto* grid = new QGridLayout;
    for (int tag = 0; tag < trackCount; ++tag) {
        auto* cell = new CTrackCheckBox(QString::number(tag + 1));
        group.addButton(cell, tag);
        cell->setFocusPolicy(Qt::StrongFocus);  // the group leaves Tab to its first button
        grid->addWidget(cell, tag / 4, tag % 4);
    }
    grid->setHorizontalSpacing(12);
    auto* row = new QHBoxLayout;
    row->addLayout(grid);
    row->addStretch();
    return row;
}

}  // namespace sonnelo
