/*
 * Selects the page list the base controller shows by passing kItemsKey.
 */
#include "JNSecondAViewController.h"

JNSecondAViewController::JNSecondAViewController(QWidget *parent) : JNCategoryListViewController(kItemsKey, parent) {}
