// The job-view window: a modeless window, titled "Job # " and the job
// number, with the site's settings from the job's first queued record, its
// files with their sizes, the estimated send time and the send window.
// Controls carry their numbers (see markControl): 1004 site, 1005 phone,
// 1006 port, 1007 baud rate, 1008 data bits, 1009 parity, 1058 IP address,
// 1057 IP port, 1023 "Will Send At: ", 1003 the files, 1010 the estimate.
#pragma once

#include <QDialog>

#include "txhub/app/job_view.h"

namespace vexil::txhub {

class JobViewDialog final : public QDialog {
public:
    /// Deletes itself when closed.
    JobViewDialog(const JobViewFields& fields, QWidget* parent);
};

}  // namespace vexil::txhub
