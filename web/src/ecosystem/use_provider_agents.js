// The Frontier Agents section's state: provider agents held in memory only (API keys included),
// the add form, the selection and the question put to the selected agent through the backend.
import { useState } from 'react';
import { queryProviderAgent } from '../backend/client.js';
import { failureText } from '../common/failure_text.js';
import { alertBox, confirmBox } from './boxes.js';
import { INITIAL_AGENT_FORM } from './ecosystem_texts.js';

export function useProviderAgents({ query = queryProviderAgent } = {}) {
  const [agents, setAgents] = useState([]);
  const [selectedId, setSelectedId] = useState(null);
  const [question, setQuestion] = useState('');
  const [answer, setAnswer] = useState('');
  const [querying, setQuerying] = useState(false);
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState(INITIAL_AGENT_FORM);

  const selected = agents.find((a) => a.id === selectedId) ?? null;

  function setField(key, value) {
    setForm((f) => ({ ...f, [key]: value }));
  }

  // The description stays what it was: only the provider's type, name and model are taken.
  function chooseProvider(provider) {
    setForm((f) => ({ ...f, type: provider.id, name: provider.name, model: provider.model }));
  }

  function add() {
    if (form.apiKey === '') {
      alertBox('API 키를 입력하세요.');
      return;
    }
    const agent = {
      id: String(Date.now()),
      ...form,
      status: 'active',
      createdAt: new Date().toISOString(),
    };
    setAgents((list) => [...list, agent]);
    setSelectedId(agent.id);
    setFormOpen(false);
    setForm(INITIAL_AGENT_FORM);
    alertBox(`✅ ${agent.name} 에이전트가 추가되었습니다!`);
  }

  function remove(id) {
    if (!confirmBox('이 에이전트를 제거하시겠습니까?')) return;
    setAgents((list) => list.filter((a) => a.id !== id));
    setSelectedId((current) => (current === id ? null : current));
    alertBox('✅ 에이전트가 제거되었습니다.');
  }

  async function run() {
    if (selectedId === null) {
      alertBox('에이전트를 선택하세요.');
      return;
    }
    if (question.trim() === '') {
      alertBox('질문을 입력하세요.');
      return;
    }
    setQuerying(true);
    try {
      if (!selected) throw new Error('Agent not found');
      const data = await query({
        agentType: selected.type,
        model: selected.model,
        apiKey: selected.apiKey,
        query: question,
      });
      if (data?.success) setAnswer(String(data.response ?? ''));
      else alertBox(`⚠️ 오류: ${data?.message || 'Unknown error'}`);
    } catch (err) {
      alertBox(`쿼리 실패: ${failureText(err)}`);
    } finally {
      setQuerying(false);
    }
  }

  return {
    agents,
    selected,
    selectedId,
    select: setSelectedId,
    question,
    setQuestion,
    answer,
    querying,
    formOpen,
    toggleForm: () => setFormOpen((open) => !open),
    closeForm: () => setFormOpen(false),
    form,
    setField,
    chooseProvider,
    add,
    remove,
    run,
  };
}
