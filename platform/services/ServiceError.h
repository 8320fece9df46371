#pragma once

#include <QString>

// The error that a service client reports to its callback: which service (domain), which failure
// (code, the service's own numbering) and a sentence for people.
struct ServiceError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    // The whole error on one line: Error Domain=<domain> Code=<code> "<description>".
    QString description() const;
};
