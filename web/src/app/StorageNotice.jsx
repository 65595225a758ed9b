// The one notice that the conversation list is not stored: why, what is kept, and what frees room.
import './notices.css';

export const STORAGE_FULL_TEXT =
  '저장 공간이 가득 차서 대화 목록을 저장하지 못했습니다. 이번 세션의 대화는 모두 그대로 보이지만, ' +
  '저장되지 않은 대화는 앱을 다시 시작하면 사라집니다. 사이드바에서 오래된 대화를 삭제하면 공간이 ' +
  '생기고, 그때 목록이 다시 저장됩니다.';
export const STORAGE_FAILED_TEXT =
  '대화 목록을 저장하지 못했습니다. 이번 세션의 대화는 모두 그대로 보이지만, 저장되지 않은 대화는 ' +
  '앱을 다시 시작하면 사라집니다. 목록이 바뀔 때마다 다시 저장을 시도합니다.';

// notice: {full} from the conversation list.
export default function StorageNotice({ notice, onClose }) {
  return (
    <div className="storage-notice" role="alert" data-testid="storage-notice">
      <span aria-hidden="true">⚠️</span>
      <p>{notice.full ? STORAGE_FULL_TEXT : STORAGE_FAILED_TEXT}</p>
      <button type="button" className="button-secondary" onClick={onClose}>
        닫기
      </button>
    </div>
  );
}
