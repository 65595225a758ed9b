// Reading a security report where it runs (a worker, or the page itself where it has none): the
// last report read is kept here, and the panel asks for what it shows of it.
//
// Requests and their answers:
//   {type: 'load', reply, ignored: [keys], limit}  →  the summary, or null when the reply holds no
//     report (reply: load_security_report's reply as the shell gave it, not yet decoded)
//   {type: 'rows', section, ignored: [keys], limit}  →  {count, rows} of that section
//   {type: 'text', generation, address, from, length}  →  a part of one whole text (textPart), or
//     null when the address holds none or another report has been read since (generation)
// A summary holds what the panel draws at once: the cards, the recommendations, the scan time,
// whether patches are offered, and each section's count and first `limit` rows; every text in it
// cut (shownText). `readBy` says where it was read, `generation` which report it is.
import {
  patchableCount,
  parseReport,
  reportRows,
  sectionRows,
  shownText,
  textPart,
  wholeText,
} from './security_report.js';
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

// How much of a whole text one request answers: a part the page draws within a frame.
export const TEXT_PART = 32_768;

function cutCard({ value, line, ...card }) {
  const shownValue = shownText(value);
  const shownLine = shownText(line);
  return {
    ...card,
    value: shownValue.text,
    valueFull: shownValue.full,
    line: shownLine.text,
    lineFull: shownLine.full,
  };
}

// readBy: 'worker' or 'page'.
export function reportReading({ readBy = 'page' } = {}) {
  let view = null;
  let generation = 0;
  return function answer(request) {
    const ignored = new Set(request.ignored);
    if (request.type === 'load') {
      const report = parseReport(replyText(request.reply));
      // A text that is no report (one being rewritten) keeps the report read before.
      if (report === null) return null;
      view = reportRows(report);
      generation += 1;
      return {
        readBy,
        generation,
        cards: view.cards.map(cutCard),
        recommendations: view.recommendations.map((text) => shownText(text)),
        scannedAt: shownText(view.scannedAt),
        noSecrets: view.noSecrets,
        noCves: view.noCves,
        awsMode: view.awsMode,
        patchable: patchableCount(report) > 0,
        sections: {
          secrets: sectionRows(view.secrets, ignored, request.limit),
          cves: sectionRows(view.cves, ignored, request.limit),
          aws: sectionRows(view.aws, new Set(), request.limit),
        },
      };
    }
    if (request.type === 'rows' && view !== null && SECTIONS.includes(request.section)) {
      return sectionRows(view[request.section], ignored, request.limit);
    }
    if (request.type === 'text') {
      if (view === null || request.generation !== generation) return null;
      const text = wholeText(view, request.address);
      return text === null ? null : textPart(text, request.from, request.length ?? TEXT_PART);
    }
    return { count: 0, rows: [] };
  };
}
