#pragma once

#include "HVFileManagerObject.h"
#include "KDBaseViewController.h"

// One camera video: its key frame, the low-resolution copy played over HTTP,
// download and delete (only its title so far).
class HVPreviewPhotoViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    explicit HVPreviewPhotoViewController(const HVFileManagerObject::Ptr &file, QWidget *parent = nullptr);
    void viewDidLoad() override;
    HVFileManagerObject::Ptr file() const { return m_file; }

private:
    HVFileManagerObject::Ptr m_file;
};
