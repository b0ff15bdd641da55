#pragma once

#include "JNFatherViewController.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class JNFAQCollectionViewCell;
class QPushButton;

// The FAQ: seven question categories with pictures under a coloured band of
// the screen's own (the navigation bar is hidden while it shows). A category
// opens its page of answers from the community web server.
class JNFAQViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNFAQViewController(QWidget *parent = nullptr);

    // The categories' title keys, in the order of their numbers 1 to 7.
    static QStringList titleKeys();
    // The entries of a property list file holding an array of dictionaries
    // of texts; empty when the file is missing or unreadable.
    static QList<QVariantMap> readPlist(const QString &path);

    const QList<QVariantMap> &plistContentArray();
    const QList<QPixmap> &imagesArray();
    const QList<QPixmap> &highlightedImagesArray();
    const QStringList &titlesArray();
    double orangeHeight() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setupOrangeView();
    void setupCollectionView();
    void popBack();
    void didSelectItemAtIndex(int index);

    QWidget *collectionView() const { return m_collectionView; }
    JNFAQCollectionViewCell *cellAt(int index) const;
    QPushButton *backButton() const { return m_backButton; }

private:
    QList<QVariantMap> m_plistContentArray;
    QList<QPixmap> m_imagesArray;
    QList<QPixmap> m_highlightedImagesArray;
    QStringList m_titlesArray;
    bool m_plistRead = false;
    QPointer<QWidget> m_collectionView;
    QList<QPointer<JNFAQCollectionViewCell>> m_cells;
    QPointer<QPushButton> m_backButton;
};
