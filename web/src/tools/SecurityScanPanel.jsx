// The supply-chain security panel: report cards and findings, scan and automatic patch.
import { CheckCircle, RefreshCw, Shield, Wrench } from 'lucide-react';
import { patchableCount, reportView } from './security_report.js';
import { useSecurityScan } from './use_security_scan.js';
import './tools.css';

function FindingSection({ title, color, rows, onIgnore }) {
  if (rows.length === 0) return null;
  return (
    <section className="scan-section">
      <h4 style={{ color }}>{title}</h4>
      {rows.map((row, i) => (
        <div className="scan-row" key={`${row.key ?? ''}#${i}`}>
          <span className="scan-badge" style={{ color: row.color, borderColor: row.color }}>
            {row.badge}
          </span>
          <div className="scan-row-text">
            <div className="scan-row-main">{row.main}</div>
            <div className="scan-row-detail">{row.detail}</div>
          </div>
          {onIgnore && (
            <button
              type="button"
              className="scan-ignore"
              title="무시"
              onClick={() => onIgnore(row.key)}
            >
              ✕
            </button>
          )}
        </div>
      ))}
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

function Report({ report, ignored, onIgnore }) {
  const view = reportView(report, ignored);
  return (
    <div className="scan-report">
      <div className="scan-cards">
        {view.cards.map((card) => (
          <div className="scan-card" key={card.label} style={{ borderColor: card.color }}>
            <div className="scan-card-label">{card.label}</div>
            <div className="scan-card-value" style={{ color: card.color }}>
              {card.value}
            </div>
            <div className="scan-card-line">{card.line}</div>
          </div>
        ))}
      </div>
      <FindingSection
        title={`🔑 시크릿 (${view.secretRows.length}개)`}
        color="#f97316"
        rows={view.secretRows}
        onIgnore={onIgnore}
      />
      {view.noSecrets && <Clear text="시크릿 없음" />}
      <FindingSection
        title={`🐛 CVE (${view.cveRows.length}개)`}
        color="#ef4444"
        rows={view.cveRows}
        onIgnore={onIgnore}
      />
      {view.noCves && <Clear text="CVE 없음" />}
      <FindingSection
        title={`☁️ AWS (${view.awsRows.length}개) · ${view.awsMode}`}
        color="#fbbf24"
        rows={view.awsRows}
      />
      {view.recommendations.length > 0 && (
        <section className="scan-section">
          <h4 style={{ color: '#6366f1' }}>💡 권고사항</h4>
          {view.recommendations.map((text, i) => (
            <div className="scan-recommendation" key={i}>
              {`${i + 1}. ${text}`}
            </div>
          ))}
        </section>
      )}
      <div className="scan-footer">마지막 스캔: {view.scannedAt}</div>
    </div>
  );
}

export default function SecurityScanPanel() {
  const { report, status, running, ignored, scan, patch, ignore } = useSecurityScan();
  const busy = running !== null;
  return (
    <div className="tool-body scan-panel" data-testid="security-scan">
      <div className="tool-header">
        <Shield size={18} color="#34c759" />
        <h3>Supply Chain 보안 스캔</h3>
        <div className="tool-header-actions">
          <button type="button" className="tool-button scan-button" disabled={busy} onClick={scan}>
            <RefreshCw size={14} className={running === 'scan' ? 'spinning' : undefined} />
            {running === 'scan' ? '스캔 중...' : '스캔 실행'}
          </button>
          {patchableCount(report) > 0 && (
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
        <Report report={report} ignored={ignored} onIgnore={ignore} />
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
