// The add form shared by skills and connectors: which one is open and its two fields.
import { useState } from 'react';
import { alertBox } from './boxes.js';

const EMPTY = { name: '', detail: '' };

export function useExtensionForm(addExtension) {
  const [open, setOpen] = useState('none'); // "none", "skill" or "connector"
  const [fields, setFields] = useState(EMPTY);

  function submit() {
    if (fields.name.trim() === '' || fields.detail.trim() === '') {
      alertBox('모든 필드를 입력해 주세요.');
      return Promise.resolve();
    }
    return addExtension(open, fields.name, fields.detail, () => {
      setFields(EMPTY);
      setOpen('none');
    });
  }

  return {
    open,
    fields,
    show: (kind) => setOpen(kind),
    close: () => setOpen('none'),
    setField: (key, value) => setFields((f) => ({ ...f, [key]: value })),
    submit,
  };
}
