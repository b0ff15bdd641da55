#pragma once

#include "ViewController.h"

// The base of the update screen: the texts of the SUOTA status codes.
class GenericSUOTAViewController : public ViewController
{
    Q_OBJECT
public:
    using ViewController::ViewController;
    static QString getErrorMessage(qint32 code);
};
