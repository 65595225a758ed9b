// The hardware page: the accelerator report as the native side gave it.
import { PageHeader } from './SettingsRow.jsx';

export const BACKEND_CHIPS = { mlx: '🚀 MLX', coremltools: '🔧 CoreML', mps: '⚡ Metal' };

// Other back-end names are shown as they are.
export function backendChip(name) {
  return BACKEND_CHIPS[name] ?? String(name);
}

export function topsText(tops) {
  return `~${Number(tops).toFixed(1)} TFLOPS`;
}

function Fact({ label, children }) {
  return (
    <div className="hardware-fact">
      <span className="hardware-label">{label}</span>
      <span className="hardware-value">{children}</span>
    </div>
  );
}

export default function HardwarePage({ report, loading, onBack }) {
  let body;
  if (loading) {
    body = <p className="settings-description">로딩 중...</p>;
  } else if (!report) {
    body = <p className="settings-danger-text">NPU 정보를 불러올 수 없습니다.</p>;
  } else {
    const backends = Array.isArray(report.available_backends) ? report.available_backends : [];
    body = (
      <>
        <div className="hardware-facts">
          <Fact label="칩 모델">{String(report.chip_name ?? '')}</Fact>
          <Fact label="Apple Silicon">{report.is_apple_silicon ? '✅ Yes' : '❌ No'}</Fact>
          <Fact label="Neural Engine 코어">{String(report.ane_cores)}개</Fact>
          <Fact label="ANE TOPS">{topsText(report.ane_tops)}</Fact>
          <Fact label="CPU 코어">{String(report.cpu_cores)}개</Fact>
          <Fact label="통합 메모리">{String(report.memory_gb)}GB</Fact>
        </div>
        <section className="settings-box">
          <h4>사용 가능한 백엔드</h4>
          <div className="backend-chips">
            {backends.length === 0 ? (
              <span className="backend-chip none">CPU만 사용 가능</span>
            ) : (
              backends.map((name, i) => (
                <span className="backend-chip" key={`${name}-${i}`}>
                  {backendChip(name)}
                </span>
              ))
            )}
          </div>
          <p className="settings-description">
            추천 백엔드: <strong>{String(report.recommended_backend ?? '')}</strong>
          </p>
        </section>
        <section className="settings-box">
          <h4>💡 권장사항</h4>
          <ul className="settings-tips">
            <li>✓ MLX-LM으로 로컬 추론 시 ANE 가속 활용 (프라이버시 보호)</li>
            <li>✓ ULVO-Pirrel 엔진으로 오프라인 사용 가능</li>
            <li>✓ 512GB 메모리로 70B 모델도 8-bit로 로드 가능</li>
          </ul>
        </section>
      </>
    );
  }
  return (
    <div className="settings-page">
      <PageHeader title="하드웨어 정보 및 NPU 상태" onBack={onBack} />
      {body}
    </div>
  );
}
