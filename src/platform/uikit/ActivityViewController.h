#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>

class ActionSheet;
class QWidget;

// The system's share sheet for items of this application (a photo-library
// asset, a file or a web address): the actions the desktop offers for them,
// and a completion with the chosen action. Shown as a sheet over the window;
// it deletes itself after its completion has run.
class ActivityViewController : public QObject
{
    Q_OBJECT
public:
    // Activity types.
    static inline const QString Open = QStringLiteral("open");
    static inline const QString ShowInFolder = QStringLiteral("showInFolder");
    static inline const QString Copy = QStringLiteral("copy");
    static inline const QString SaveToCameraRoll = QStringLiteral("saveToCameraRoll");

    // activityType is empty and completed false when the sheet was closed
    // without a choice.
    using Completion = std::function<void(const QString &activityType, bool completed)>;

    explicit ActivityViewController(const QList<QUrl> &activityItems, QObject *parent = nullptr);
    ~ActivityViewController() override;

    QList<QUrl> activityItems() const { return m_items; }
    void setExcludedActivityTypes(const QStringList &types) { m_excluded = types; }
    QStringList excludedActivityTypes() const { return m_excluded; }
    void setCompletionHandler(Completion completion) { m_completion = std::move(completion); }
    // The control the sheet belongs to (a popover's anchor on a tablet).
    void setPopoverSourceView(QWidget *view) { m_sourceView = view; }
    QWidget *popoverSourceView() const { return m_sourceView; }

    // The activities offered for the items, in the order shown.
    QStringList activityTypes() const;
    void presentFrom(QWidget *view);
    ActionSheet *sheet() const { return m_sheet; }
    bool isPresented() const { return m_sheet; }

private:
    // The local file behind the first item, or empty.
    QString localFile() const;
    bool perform(const QString &type);
    void finish(const QString &type, bool completed);

    QList<QUrl> m_items;
    QStringList m_excluded;
    Completion m_completion;
    QPointer<QWidget> m_sourceView;
    QPointer<ActionSheet> m_sheet;
    bool m_finished = false;
};
