// The small form that adds a skill or a connector: two fields, a submit button and a close mark.
import { X } from 'lucide-react';

export default function ExtensionForm({ title, placeholders, submitLabel, form }) {
  return (
    <div className="eco-panel extension-form" data-testid="extension-form">
      <div className="eco-section-head">
        <h4>{title}</h4>
        <button type="button" className="eco-icon-button" aria-label="닫기" onClick={form.close}>
          <X size={14} />
        </button>
      </div>
      <input
        className="eco-input"
        placeholder={placeholders[0]}
        value={form.fields.name}
        onChange={(e) => form.setField('name', e.target.value)}
      />
      <input
        className="eco-input"
        placeholder={placeholders[1]}
        value={form.fields.detail}
        onChange={(e) => form.setField('detail', e.target.value)}
      />
      <button type="button" className="eco-button" onClick={form.submit}>
        {submitLabel}
      </button>
    </div>
  );
}
