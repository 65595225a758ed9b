// One row of a settings page: an icon tile (or an emoji, or a picture), a label, an optional value,
// an optional action, the arrow, and the danger style.
import { ChevronLeft } from 'lucide-react';
import GlassIcon from '../common/GlassIcon.jsx';
import { safeImageSrc } from '../common/safe_url.js';

function RowIcon({ icon, gradient, emoji, image }) {
  if (icon) return <GlassIcon icon={icon} gradient={gradient} size={32} />;
  if (emoji)
    return (
      <span className="settings-row-emoji" aria-hidden="true">
        {emoji}
      </span>
    );
  const src = safeImageSrc(image);
  if (src) return <img className="settings-row-image" src={src} alt="" />;
  return null;
}

export default function SettingsRow({
  icon,
  gradient,
  emoji,
  image,
  label,
  value,
  onClick,
  showArrow = true,
  danger = false,
}) {
  const classes = ['settings-row'];
  if (danger) classes.push('danger');
  if (!onClick) classes.push('no-hover');
  const content = (
    <>
      <RowIcon icon={icon} gradient={gradient} emoji={emoji} image={image} />
      <span className="settings-row-label">{label}</span>
      {value !== undefined && value !== null && value !== '' && (
        <span className="settings-row-value">{value}</span>
      )}
      {showArrow && (
        <span className="settings-row-arrow" aria-hidden="true">
          ›
        </span>
      )}
    </>
  );
  if (!onClick) return <div className={classes.join(' ')}>{content}</div>;
  return (
    <button type="button" className={classes.join(' ')} onClick={onClick}>
      {content}
    </button>
  );
}

export function SettingsGroup({ title, children }) {
  return (
    <section className="settings-group">
      <h3 className="settings-group-title">{title}</h3>
      <div className="settings-group-rows">{children}</div>
    </section>
  );
}

// The title row of a sub-page with its back link.
export function PageHeader({ title, onBack }) {
  return (
    <div className="settings-page-header">
      {onBack && (
        <button type="button" className="settings-back link-button" onClick={onBack}>
          <ChevronLeft size={14} aria-hidden="true" />
          {' 뒤로가기'}
        </button>
      )}
      {title && <h3 className="settings-page-title">{title}</h3>}
    </div>
  );
}

export function Switch({ checked, onChange, label }) {
  return (
    <label className="settings-switch">
      <input
        type="checkbox"
        role="switch"
        checked={Boolean(checked)}
        onChange={(e) => onChange(e.target.checked)}
        aria-label={label}
      />
      <span className="settings-switch-track" aria-hidden="true" />
    </label>
  );
}
