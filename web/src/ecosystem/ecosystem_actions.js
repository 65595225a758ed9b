// The view's changes to the native stores and the platform: each calls its command, reloads the
// view's lists on success and reports the outcome in an alert box.
import { failureText } from '../common/failure_text.js';
import { alertBox, confirmBox } from './boxes.js';
import { PROJECT_DESCRIPTION } from './ecosystem_texts.js';

// The project's name is the folder's own name; a path ending in "/" has none.
export function projectNameOf(path) {
  return path.slice(path.lastIndexOf('/') + 1) || 'New Project';
}

export function ecosystemActions({ api, reload, setImages }) {
  return {
    async addProjectFromPicker() {
      try {
        const picked = await api.pickFolder();
        const path = Array.isArray(picked) ? picked[0] : picked;
        if (typeof path !== 'string' || path === '') return;
        await api.addProject(projectNameOf(path), path, PROJECT_DESCRIPTION);
        reload();
      } catch (err) {
        alertBox(`프로젝트 추가 실패: ${failureText(err)}`);
      }
    },

    async installAgent(agent) {
      try {
        await api.installAgent(agent.id);
      } catch (err) {
        alertBox(`에이전트 설치 실패: ${failureText(err)}`);
        return;
      }
      reload();
      alertBox(`✅ ${agent.name} 에이전트가 설치되었습니다.`);
    },

    async enableAgent(agent) {
      try {
        await api.enableAgent(agent.id);
      } catch (err) {
        alertBox(`에이전트 활성화 실패: ${failureText(err)}`);
        return;
      }
      reload();
      alertBox(`✅ ${agent.name} 에이전트가 활성화되었습니다.`);
    },

    // kind: "skill" or "connector"; onDone empties and closes the form.
    async addExtension(kind, name, detail, onDone) {
      try {
        if (kind === 'skill') await api.addSkill(name, detail);
        else await api.addConnector(name, detail);
      } catch (err) {
        alertBox(`추가 실패: ${failureText(err)}`);
        return;
      }
      onDone();
      reload();
    },

    async setupOAuth(service, clientId, clientSecret, onDone) {
      try {
        await api.setupOAuth(service, clientId, clientSecret);
      } catch (err) {
        alertBox(`OAuth 설정 실패: ${failureText(err)}`);
        return;
      }
      onDone();
      reload();
      alertBox(`✅ ${service.toUpperCase()} OAuth 설정이 완료되었습니다.`);
    },

    async deleteImage(image) {
      if (!confirmBox('이 이미지를 삭제하시겠습니까?')) return;
      try {
        await api.deleteImage(image.id);
      } catch (err) {
        alertBox(`이미지 삭제 실패: ${failureText(err)}`);
        return;
      }
      setImages((list) => list.filter((entry) => entry.id !== image.id));
      alertBox('✅ 이미지가 삭제되었습니다.');
    },
  };
}
