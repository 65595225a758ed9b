// The supply-chain security panel: report cards and findings, scan and automatic patch.
import { memo, useCallback, useEffect, useState } from 'react';
import { CheckCircle, RefreshCw, Shield, Wrench } from 'lucide-react';
import { FIRST_ROWS } from './report_reading.js';
import { useSecurityScan } from './use_security_scan.js';
import { CutText } from './ReportText.jsx';
import './tools.css';

// Plain values only, so that rows already drawn are skipped when more are shown or one is ignored.
// Each text comes cut, with its whole length beside it when it was (badgeFull, ...).
const FindingRow = memo(function FindingRow({
  section,
  at,
  rowKey,
  badge,
  badgeFull,
  color,
  main,
  mainFull,
  detail,
  detailFull,
  onIgnore,
  readText,
}) {
  const text = (field, shown, full) => (
    <CutText text={shown} full={full} part={section} at={at} field={field} readText={readText} />
  );
  return (
    <div className="scan-row">
      <span className="scan-badge" style={{ color, borderColor: color }}>
        {text('badge', badge, badgeFull)}
      </span>
      <div className="scan-row-text">
        <div className="scan-row-main">{text('main', main, mainFull)}</div>
        <div className="scan-row-detail">{text('detail', detail, detailFull)}</div>
      </div>
      {onIgnore && (
        <button type="button" className="scan-ignore" title="무시" onClick={() => onIgnore(rowKey)}>
          ✕
        </button>
      )}
    </div>
  );
});

// The rows a section shows: those the report arrived with, then, once more are asked for or the
// ignored findings change, those the reader answers (the rows shown stay until then).
function useSectionRows({ name, first, loadedWith, ignored, readRows }) {
  const [shown, setShown] = useState(FIRST_ROWS);
  const [answer, setAnswer] = useState({ ...first, ignored: loadedWith, shown: FIRST_ROWS });
  useEffect(() => {
    if (answer.ignored === ignored && answer.shown === shown) return undefined;
    let live = true;
    readRows(name, ignored, shown).then((next) => {
      if (live && next) setAnswer({ ...next, ignored, shown });
    });
    return () => {
      live = false;
    };
  }, [name, ignored, shown, readRows, answer.ignored, answer.shown]);
  return { count: answer.count, rows: answer.rows, more: () => setShown((n) => n + FIRST_ROWS) };
}

// title(n): the heading for n findings not ignored; onIgnore absent: rows without the button.
function FindingSection({ title, color, onIgnore, readText, ...source }) {
  const { count, rows, more } = useSectionRows(source);
  if (count === 0) return null;
  const rest = count - rows.length;
  return (
    <section className="scan-section">
      <h4 style={{ color }}>{title(count)}</h4>
      {rows.map((row) => (
        <FindingRow
          key={row.at}
          section={source.name}
          at={row.at}
          rowKey={row.key}
          badge={row.badge}
          badgeFull={row.badgeFull}
          color={row.color}
          main={row.main}
          mainFull={row.mainFull}
          detail={row.detail}
          detailFull={row.detailFull}
          onIgnore={onIgnore}
          readText={readText}
        />
      ))}
      {rest > 0 && (
        <button type="button" className="tool-button scan-more" onClick={more}>
          {`더 보기 (${Math.min(rest, FIRST_ROWS)}개 · 남은 ${rest.toLocaleString('ko-KR')}개)`}
        </button>
      )}
    </section>
  );
}

function Clear({ text }) {
  return (
    <div className="scan-clear">
      <CheckCircle size={14} /> {text}
    </div>
  );
}

const NOTHING_IGNORED = new Set();

// report: the reader's summary of the loaded report.
function Report({ report, ignored, onIgnore, readRows, readText }) {
  const { generation } = report;
  const readReportText = useCallback(
    (address, from) => readText(generation, address, from),
    [readText, generation],
  );
  const section = (name, sectionIgnored) => ({
    name,
    first: report.sections[name],
    loadedWith: name === 'aws' ? NOTHING_IGNORED : report.ignored,
    ignored: sectionIgnored,
    readRows,
    readText: readReportText,
  });
  const text = (shown, part, at, field) => (
    <CutText
      text={shown.text}
      full={shown.full}
      part={part}
      at={at}
      field={field}
      readText={readReportText}
    />
  );
  return (
    <div className="scan-report">
      <div className="scan-cards">
        {report.cards.map((card, at) => (
          <div className="scan-card" key={card.label} style={{ borderColor: card.color }}>
            <div className="scan-card-label">{card.label}</div>
            <div className="scan-card-value" style={{ color: card.color }}>
              {text({ text: card.value, full: card.valueFull }, 'cards', at, 'value')}
            </div>
            <div className="scan-card-line">
              {text({ text: card.line, full: card.lineFull }, 'cards', at, 'line')}
            </div>
          </div>
        ))}
      </div>
      <FindingSection
        title={(n) => `🔑 시크릿 (${n}개)`}
        color="#f97316"
        onIgnore={onIgnore}
        {...section('secrets', ignored)}
      />
      {report.noSecrets && <Clear text="시크릿 없음" />}
      <FindingSection
        title={(n) => `🐛 CVE (${n}개)`}
        color="#ef4444"
        onIgnore={onIgnore}
        {...section('cves', ignored)}
      />
      {report.noCves && <Clear text="CVE 없음" />}
      <FindingSection
        title={(n) => `☁️ AWS (${n}개) · ${report.awsMode}`}
        color="#fbbf24"
        {...section('aws', NOTHING_IGNORED)}
      />
      {report.recommendations.length > 0 && (
        <section className="scan-section">
          <h4 style={{ color: '#6366f1' }}>💡 권고사항</h4>
          {report.recommendations.map((shown, i) => (
            <div className="scan-recommendation" key={i}>
              {`${i + 1}. `}
              {text(shown, 'recommendations', i)}
            </div>
          ))}
        </section>
      )}
      <div className="scan-footer">마지막 스캔: {text(report.scannedAt, 'scannedAt')}</div>
    </div>
  );
}

export default function SecurityScanPanel() {
  const { report, status, running, ignored, scan, patch, ignore, readRows, readText } =
    useSecurityScan();
  const busy = running !== null;
  // data-read-by: where the report was read ("worker", or "page" where no worker could run).
  return (
    <div className="tool-body scan-panel" data-testid="security-scan" data-read-by={report?.readBy}>
      <div className="tool-header">
        <Shield size={18} color="#34c759" />
        <h3>Supply Chain 보안 스캔</h3>
        <div className="tool-header-actions">
          <button type="button" className="tool-button scan-button" disabled={busy} onClick={scan}>
            <RefreshCw size={14} className={running === 'scan' ? 'spinning' : undefined} />
            {running === 'scan' ? '스캔 중...' : '스캔 실행'}
          </button>
          {report?.patchable && (
            <button
              type="button"
              className="tool-button patch-button"
              disabled={busy}
              onClick={patch}
            >
              <Wrench size={14} />
              {running === 'patch' ? '패치 중...' : '자동 패치 적용'}
            </button>
          )}
        </div>
      </div>
      {status !== '' && (
        <div className="scan-status" data-testid="scan-status">
          {status}
        </div>
      )}
      {report ? (
        <Report
          key={report.loadId}
          report={report}
          ignored={ignored}
          onIgnore={ignore}
          readRows={readRows}
          readText={readText}
        />
      ) : (
        <p className="scan-empty">
          스캔 결과가 없습니다. <strong>스캔 실행</strong>을 눌러주세요.
        </p>
      )}
      {busy && (
        <div className="scan-busy" data-testid="scan-busy">
          <div className="scan-ring" />
          <div className="scan-busy-status">{status}</div>
        </div>
      )}
    </div>
  );
}
