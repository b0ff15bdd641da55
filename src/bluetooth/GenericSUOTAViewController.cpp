/*
 * Looks up the message for a status code in SUOTAStatusMessages.
 */
#include "GenericSUOTAViewController.h"

#include "SUOTAStatusMessages.h"

QString GenericSUOTAViewController::getErrorMessage(qint32 code)
{
    return SUOTAStatusMessages::text(code);
}
