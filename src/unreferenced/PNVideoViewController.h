#pragma once

#include "KDBaseViewController.h"

#include <QPointer>

class QWidget;

// The date-grouped album's video page: only the camera side's base content.
// Its table is never made.
class PNVideoViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    explicit PNVideoViewController(QWidget *parent = nullptr);
    void viewDidLoad() override;

    QWidget *tableView() const { return m_tableView; }
    void setTableView(QWidget *tableView) { m_tableView = tableView; }

private:
    QPointer<QWidget> m_tableView;
};
