// The worker that reads security reports: parsing a report of a hundred thousand findings takes
// longer than the window may stay still, so it happens here and the page gets what it shows.
import { reportReading } from './report_reading.js';

const answer = reportReading({ readBy: 'worker' });

self.onmessage = ({ data }) => {
  self.postMessage({ id: data.id, answer: answer(data.request) });
};
