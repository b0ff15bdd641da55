#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QListWidget;

// A sheet over the lower part of a view to pick one text from a list, with
// "Cancel" and "Done". Done hands the chosen row to the callback; cancel, or a
// tap outside the sheet, changes nothing. The sheet deletes itself when closed.
class StringPickerSheet : public QWidget
{
    Q_OBJECT
public:
    using Done = std::function<void(int index, const QString &value)>;

    static StringPickerSheet *showPicker(const QString &title, const QStringList &rows, int initialSelection,
                                         QWidget *origin, Done done);

    int selectedIndex() const;
    QListWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(class QMouseEvent *event) override;

private:
    StringPickerSheet(const QString &title, const QStringList &rows, int initialSelection, QWidget *host, Done done);
    void finish(bool accepted);

    QWidget *m_panel;
    QListWidget *m_list;
    Done m_done;
};
