// Reading a security report where it runs (a worker, or the page itself where it has none): the
// last report read is kept here, and the panel asks for what it shows of it.
//
// Requests and their answers:
//   {type: 'load', reply, ignored: [keys], limit}  →  the summary, or null when the reply holds no
//     report (reply: load_security_report's reply as the shell gave it, not yet decoded)
//   {type: 'rows', section, ignored: [keys], limit}  →  {count, rows} of that section
// A summary holds what the panel draws at once: the cards, the recommendations, the scan time,
// whether patches are offered, and each section's count and first `limit` rows.
import { patchableCount, parseReport, reportRows, sectionRows } from './security_report.js';
import { decodeReply } from '../shell/transport.js';

// The report text of a reply, or null for a failed command (no report yet, or unreadable).
function replyText(reply) {
  try {
    return decodeReply(reply);
  } catch {
    return null;
  }
}

export const SECTIONS = Object.freeze(['secrets', 'cves', 'aws']);

// A report may hold a hundred thousand findings: each section shows this many at first, and as
// many more on each request, so showing a report costs the same whatever its size.
export const FIRST_ROWS = 50;

export function reportReading() {
  let view = null;
  return function answer(request) {
    const ignored = new Set(request.ignored);
    if (request.type === 'load') {
      const report = parseReport(replyText(request.reply));
      // A text that is no report (one being rewritten) keeps the report read before.
      if (report === null) return null;
      view = reportRows(report);
      const { secrets, cves, aws, ...shown } = view;
      return {
        ...shown,
        patchable: patchableCount(report) > 0,
        sections: {
          secrets: sectionRows(secrets, ignored, request.limit),
          cves: sectionRows(cves, ignored, request.limit),
          aws: sectionRows(aws, new Set(), request.limit),
        },
      };
    }
    if (request.type === 'rows' && view !== null && SECTIONS.includes(request.section)) {
      return sectionRows(view[request.section], ignored, request.limit);
    }
    return { count: 0, rows: [] };
  };
}
