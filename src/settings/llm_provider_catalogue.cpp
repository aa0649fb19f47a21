#include "settings/llm_provider_catalogue.h"

namespace hv {

const QList<_ProviderDef>& llmProviderCatalogue() {
  static const QList<_ProviderDef> catalogue = {
      {"openai",
       "OpenAI",
       "GPT-4o, o3-mini",
       "https://api.openai.com/v1",
       {"gpt-4o", "gpt-4o-mini", "o3-mini", "gpt-4-turbo", "gpt-3.5-turbo"},
       true},
      {"anthropic",
       "Anthropic",
       "Claude 4, Sonnet, Haiku",
       "https://api.anthropic.com/v1",
       {"claude-opus-4-8", "claude-sonnet-4-6", "claude-haiku-4-5-20251001"},
       true},
      {"openrouter",
       "OpenRouter",
       "100+ models, one key",
       "https://openrouter.ai/api/v1",
       {"openai/gpt-4o", "anthropic/claude-sonnet-4-6", "google/gemini-2.0-flash", "meta-llama/llama-3.3-70b-instruct",
        "deepseek/deepseek-r1", "mistralai/mistral-large"},
       true},
      {"groq",
       "Groq",
       "Ultra-fast inference",
       "https://api.groq.com/openai/v1",
       {"llama-3.3-70b-versatile", "llama-3.1-8b-instant"},
       true},
      {"gemini",
       "Google Gemini",
       "Gemini 2.0, 2.5 Pro",
       "https://generativelanguage.googleapis.com/v1beta/openai/",
       {"gemini-2.0-flash", "gemini-2.5-pro", "gemini-2.0-flash-thinking-exp-01-21"},
       true},
      {"mistral",
       "Mistral AI",
       "European AI, open models",
       "https://api.mistral.ai/v1",
       {"mistral-large-latest", "mistral-small-latest", "codestral-latest"},
       true},
      {"deepseek",
       "DeepSeek",
       "Strong reasoning, low cost",
       "https://api.deepseek.com/v1",
       {"deepseek-chat", "deepseek-reasoner"},
       true},
      {"together",
       "Together AI",
       "Open-source models",
       "https://api.together.xyz/v1",
       {"meta-llama/Meta-Llama-3.1-70B-Instruct-Turbo", "Qwen/Qwen2.5-72B-Instruct-Turbo"},
       true},
      {"perplexity",
       "Perplexity",
       "Web-connected AI",
       "https://api.perplexity.ai",
       {"llama-3.1-sonar-large-128k-online", "sonar-reasoning-pro"},
       true},
      {"ollama",
       "Ollama",
       "Local models, no key needed",
       "http://127.0.0.1:11434/v1",
       {"llama3.2", "gemma3:12b", "qwen2.5", "phi4-mini", "deepseek-r1:8b"},
       false},
      {"custom", "Custom / vLLM", "Self-hosted endpoint", "", {}, true},
  };
  return catalogue;
}

const _ProviderDef& _defFor(const QString& key) {
  const QList<_ProviderDef>& catalogue = llmProviderCatalogue();
  for (const _ProviderDef& def : catalogue)
    if (def.id == key) return def;
  return catalogue.last();
}

}  // namespace hv
