// Labelled form fields of the generator panels.

export function SelectField({ label, value, options, disabled, onChange }) {
  return (
    <label className="eco-label">
      {label}
      <select
        className="eco-input"
        value={value}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
      >
        {options.map(([id, text]) => (
          <option key={id} value={id}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

export function TextField({ label, value, placeholder, disabled, onChange, multiline = false }) {
  const Tag = multiline ? 'textarea' : 'input';
  return (
    <label className="eco-label">
      {label}
      <Tag
        className="eco-input"
        value={value}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
      />
    </label>
  );
}

// First `count` characters and "...".
export const excerpt = (text, count) => `${String(text ?? '').slice(0, count)}...`;

export const koreanDate = (text) => new Date(text).toLocaleDateString('ko-KR');
