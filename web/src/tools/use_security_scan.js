// State of the security scan panel: the loaded report, the status line, the running scan or patch,
// and the ignored findings. Report loads carry an id so an older load never replaces a newer one.
// The report is read by a report reader (a worker where there is one): the panel holds only the
// summary it draws, and asks the reader for more rows of a section.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { command } from '../shell/commands.js';
import { invoke, invokeRaw } from '../shell/invoke.js';
import { failureText } from '../common/failure_text.js';
import { patchDoneStatus } from './security_report.js';
import { createReportReader } from './report_reader.js';
import { FIRST_ROWS, TEXT_PART } from './report_reading.js';

export const PATCH_TYPES = Object.freeze(['secrets', 'vulns']);

export const initialScanState = Object.freeze({
  report: null,
  status: '',
  running: null, // null, "scan" or "patch"
  latestLoad: 0,
  ignored: new Set(),
});

export function scanReducer(state, action) {
  switch (action.type) {
    case 'load-started':
      return { ...state, latestLoad: action.loadId };
    case 'loaded':
      // A load that a later one has overtaken, or a text that is no report, changes nothing.
      if (action.loadId !== state.latestLoad || action.report === null) return state;
      return { ...state, report: action.report };
    case 'run-started':
      return { ...state, running: action.kind, status: action.status };
    case 'run-ended':
      return { ...state, running: null, status: action.status };
    case 'ignore': {
      if (state.ignored.has(action.key)) return state;
      const ignored = new Set(state.ignored);
      ignored.add(action.key);
      return { ...state, ignored };
    }
    default:
      return state;
  }
}

export function useSecurityScan() {
  const [state, dispatch] = useReducer(scanReducer, initialScanState);
  const loads = useRef(0);
  const busy = useRef(false);
  const reader = useRef(null);
  // The ignored keys as of now, for a load that finishes later.
  const ignoredNow = useRef(state.ignored);
  useEffect(() => {
    ignoredNow.current = state.ignored;
  }, [state.ignored]);

  // The loaded report (null until one is read): the reader's summary, with the load's id and the
  // ignored set its rows were made for.
  const loadReport = useCallback(async () => {
    loads.current += 1;
    const loadId = loads.current;
    dispatch({ type: 'load-started', loadId });
    let reply;
    try {
      // Decoded by the reader: the reply of a large report is megabytes of JSON text.
      reply = await invokeRaw(command.load_security_report);
    } catch {
      return; // no shell: the panel keeps what it shows
    }
    // The reader keeps the last report it read: only the latest load may hand it one.
    if (loadId !== loads.current || reader.current === null) return;
    const ignored = ignoredNow.current;
    const summary = await reader.current.ask({
      type: 'load',
      reply,
      ignored: [...ignored],
      limit: FIRST_ROWS,
    });
    dispatch({ type: 'loaded', loadId, report: summary && { ...summary, loadId, ignored } });
  }, []);

  useEffect(() => {
    reader.current = createReportReader();
    loadReport();
    return () => {
      reader.current.close();
      reader.current = null;
    };
  }, [loadReport]);

  // {count, rows} of a section of the loaded report, without the ignored findings.
  const readRows = useCallback(
    (section, ignored, limit) =>
      reader.current?.ask({ type: 'rows', section, ignored: [...ignored], limit }) ??
      Promise.resolve(null),
    [],
  );

  // A part of a whole text of the report of that generation (null once another was read).
  const readText = useCallback(
    (generation, address, from) =>
      reader.current?.ask({ type: 'text', generation, address, from, length: TEXT_PART }) ??
      Promise.resolve(null),
    [],
  );

  // One scan or patch at a time; the buttons are disabled meanwhile, this also holds for a double click.
  const run = useCallback(async (kind, startStatus, work) => {
    if (busy.current) return;
    busy.current = true;
    dispatch({ type: 'run-started', kind, status: startStatus });
    try {
      dispatch({ type: 'run-ended', status: await work() });
    } finally {
      busy.current = false;
    }
  }, []);

  const scan = useCallback(
    () =>
      run('scan', '스캔 실행 중...', async () => {
        try {
          await invoke(command.run_security_scan);
        } catch (err) {
          return `✗ 스캔 실패: ${failureText(err)}`;
        }
        await loadReport();
        return '✓ 스캔 완료';
      }),
    [run, loadReport],
  );

  const patch = useCallback(
    () =>
      run('patch', '🔧 패치 적용 중... (완료 후 자동 재스캔)', async () => {
        let answer;
        try {
          answer = await invoke(command.apply_security_patches, { patchTypes: [...PATCH_TYPES] });
        } catch (err) {
          return `✗ 패치 실패: ${failureText(err)}`;
        }
        await loadReport();
        return patchDoneStatus(answer);
      }),
    [run, loadReport],
  );

  const ignore = useCallback((key) => dispatch({ type: 'ignore', key }), []);

  return { ...state, scan, patch, ignore, readRows, readText };
}
