// The data page: export (a message only) and clearing every conversation through the frame.
import { Download, Trash2 } from 'lucide-react';
import SettingsRow, { PageHeader } from './SettingsRow.jsx';
import { failureText } from '../common/failure_text.js';

export const EXPORT_MESSAGE = '추출 준비 중...';
export const DELETE_QUESTION = '모든 기록을 삭제하시겠습니까?';
export const DELETE_DONE = '삭제 완료';
export const DELETE_UNAVAILABLE = '대화 기록을 삭제할 수 없습니다.';

// onClearAllConversations: empties the conversation list and its stored copy; it is only claimed
// done once that call has returned.
export default function DataPage({
  onBack,
  onClearAllConversations,
  alert = (t) => window.alert(t),
  confirm = (t) => window.confirm(t),
}) {
  async function clearAll() {
    if (!confirm(DELETE_QUESTION)) return;
    if (!onClearAllConversations) {
      alert(DELETE_UNAVAILABLE);
      return;
    }
    try {
      await onClearAllConversations();
      alert(DELETE_DONE);
    } catch (err) {
      alert(`${DELETE_UNAVAILABLE} ${failureText(err)}`);
    }
  }

  return (
    <div className="settings-page">
      <PageHeader title="데이터 제어 및 기록" onBack={onBack} />
      <SettingsRow
        icon={Download}
        gradient="from-emerald-400 to-teal-500"
        label="내 데이터 내보내기"
        value="JSON"
        onClick={() => alert(EXPORT_MESSAGE)}
      />
      <SettingsRow
        icon={Trash2}
        gradient="from-red-500 to-rose-600"
        label="모든 대화 기록 삭제"
        danger
        showArrow={false}
        onClick={clearAll}
      />
    </div>
  );
}
